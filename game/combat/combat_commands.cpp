// Console commands that play the player's part: aim, fire, zoom, move, and a hit delivered as
// a gun would deliver it.
#include <ostream>
#include <string>

#include "engine/console/console.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/player_input.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/hit_record.hpp"
#include "kit/player_controller.hpp"

namespace {

using engine::Console;
using engine::ScriptError;

// The first controller found counts as the player. With none in the scene the command ends in a
// ScriptError, so callers use the reference unchecked.
kit::PlayerController& player() {
    auto all = engine::runtime().find_components<kit::PlayerController>();
    if (all.empty()) throw ScriptError("no player in the scene (no PlayerController)");
    return *all.front();
}

// The word must be consumed whole: "-0.5" passes, while "3m" stops after one character and is
// refused. What stof itself throws, for text or overflow, is caught and ends in the same
// ScriptError.
float number(const std::string& word, const char* what) {
    try {
        size_t used = 0;
        const float v = std::stof(word, &used);
        if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError(std::string(what) + " must be a number, not '" + word + "'");
}

// An object's centre: its collider's centre when it has one, else its position.
engine::Vec3 centre_of(engine::Object& o) {
    // The collider's centre is in the object's own space, so it has to go through the object's
    // transform to become a world point.
    if (auto* c = o.get_component<engine::Collider>()) return o.transform_point(c->center);
    return o.position();
}

void aim(const Console::Args& args, std::ostream&, int) {
    if (args.size() != 1) throw ScriptError("aim needs an object: aim PATH|#Tag");
    engine::Object& target = Console::resolve_object(args[0]);
    kit::PlayerController& pc = player();
    if (!pc.aim_camera()) throw ScriptError("the player has no camera to aim with");
    pc.aim_at(centre_of(target));
}

void fire(const Console::Args& args, std::ostream& out, int) {
    if (!args.empty()) throw ScriptError("fire takes no arguments");
    kit::PlayerController& pc = player();
    auto* motor = pc.get_component<kit::CharacterMotor>();
    kit::Gun* gun = motor ? motor->current_gun() : nullptr;
    if (!gun)
        throw ScriptError("the player holds no gun (weapon " +
                          std::to_string(motor ? motor->current_weapon() : 0) + ")");
    // Being blocked or not ready is printed as a value, not thrown, so a script can tell a refused
    // shot from a misused command. A missing gun is an error even under a dialog, because it is
    // checked first.
    if (gameplay_dialog_up()) {
        out << "value: fire = blocked\n";
        return;
    }
    if (!pc.fire_once()) {
        out << "value: fire = not ready\n";
        return;
    }
    // Read only after fire_once succeeded; before that it could still name an earlier shot's
    // target.
    engine::Object* hit = gun->last_hit().get();
    out << "value: fire = " << (hit ? hit->path() : std::string("miss")) << "\n";
}

void zoom(const Console::Args& args, std::ostream& out, int) {
    if (!args.empty()) throw ScriptError("zoom takes no arguments");
    Console::Target t = Console::resolve_target("@RX19_Gun_ZoomIn");
    if (gameplay_dialog_up()) {
        out << "value: zoom = blocked\n";
        return;
    }
    // The cast relies on the target having been resolved by this very type name.
    toggle_scope(*static_cast<RX19_Gun_ZoomIn*>(t.component));
}

void move(const Console::Args& args, std::ostream&, int) {
    if (args.size() != 3) throw ScriptError("move needs X Z SECONDS");
    const float x = number(args[0], "X"), z = number(args[1], "Z"), s = number(args[2], "SECONDS");
    if (s < 0.0f) throw ScriptError("SECONDS must not be negative");
    player().set_movement(x, z, s);
}

void hit(const Console::Args& args, std::ostream&, int) {
    if (args.size() != 2) throw ScriptError("hit needs TARGET DAMAGE");
    engine::Object& target = Console::resolve_object(args[0]);
    const float damage = number(args[1], "DAMAGE");
    if (!target.active_in_hierarchy()) throw ScriptError(args[0] + " is not active");
    kit::HitRecord record;
    record.position = centre_of(target);
    record.damage = damage;
    // As from the player's gun: the normal points back toward the shooter.
    auto all = engine::runtime().find_components<kit::PlayerController>();
    // Used when there is no player, or when the shooter stands on the hit point and the direction
    // has no length to normalize.
    engine::Vec3 back{0.0f, 0.0f, -1.0f};
    if (!all.empty()) {
        engine::Object& shooter = all.front()->object();
        record.attacker = shooter.ref();
        // From the target to the shooter: a target at (0, 0, 10) and a shooter at the origin give
        // a normal of (0, 0, -1).
        const engine::Vec3 d = shooter.position() - record.position;
        if (glm::length(d) > 1e-6f) back = glm::normalize(d);
    }
    record.normal = back;
    engine::runtime().send_message(target, kit::kHitMessage, record);
}

// Initialising this constant runs the lambda, which is what adds the commands before main's code
// needs them.
const bool kRegistered = [] {
    Console::add_command("aim", aim);
    Console::add_command("fire", fire);
    Console::add_command("zoom", zoom);
    Console::add_command("move", move);
    Console::add_command("hit", hit);
    return true;
}();

}  // namespace
