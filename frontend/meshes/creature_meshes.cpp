// The skinned models. Each stands on y = 0 facing +z in its rig's rest pose; parts are laid
// along the bones that carry them. Shapes are chosen to read at a distance: a deer's long neck,
// ears and white rump, a stag's antlers, a soldier's helmet, pack and rifle.
//
//   1. which rig a kind uses
//   2. deer
//   3. people
//   4. machines
#include "frontend/meshes/creature_meshes.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/meshes/mesh_builder.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using meshes::Builder;

// --- 1. which rig a kind uses ---------------------------------------------------------------

RigUse rig_use(std::string_view kind) {
    if (kind == "deer") return {"deer", ""};
    // Three kinds share the human rig, so the second field carries the kind to tell them apart;
    // the other rigs leave it empty.
    if (kind == "soldier" || kind == "prisoner" || kind == "hunter")
        return {"human", std::string(kind)};
    // Two kind names lead to the same jeep rig, and so to the same model in build_rigged_mesh().
    if (kind == "vehicle" || kind == "jeep") return {"jeep", ""};
    if (kind == "truck" || kind == "tank" || kind == "helicopter" || kind == "jet" ||
        kind == "turret")
        return {std::string(kind), ""};
    // An unlisted kind gets a default RigUse, with no rig named.
    return {};
}

namespace {

const Vec4 kFur{0.55f, 0.38f, 0.22f, 1.0f};
const Vec4 kFurDark{0.42f, 0.29f, 0.17f, 1.0f};
const Vec4 kFurLight{0.86f, 0.8f, 0.7f, 1.0f};
const Vec4 kHoof{0.16f, 0.13f, 0.11f, 1.0f};
const Vec4 kAntler{0.78f, 0.7f, 0.56f, 1.0f};
const Vec4 kSkin{0.8f, 0.62f, 0.48f, 1.0f};
const Vec4 kOlive{0.33f, 0.37f, 0.22f, 1.0f};
const Vec4 kOliveDark{0.24f, 0.27f, 0.16f, 1.0f};
const Vec4 kBoot{0.13f, 0.12f, 0.11f, 1.0f};
const Vec4 kGun{0.14f, 0.14f, 0.15f, 1.0f};
const Vec4 kWood{0.45f, 0.28f, 0.14f, 1.0f};

// Shapes are given straight in model coordinates, the same space as the bones' heads and tails, so
// they need no transform of their own.
const Mat4 kId(1.0f);

int need(const engine::Skeleton& s, const char* name) {
    // A missing bone stops the build with its name in the message. Without the check, the negative
    // result would go on to be used as a bone index.
    const int i = s.find(name);
    if (i < 0) throw std::logic_error(std::string("rig has no bone ") + name);
    return i;
}

Vec3 head_of(const engine::Skeleton& s, int i) {
    return s.bone(i).def.head;
}
Vec3 tail_of(const engine::Skeleton& s, int i) {
    return s.bone(i).def.tail;
}

// --- 2. deer ----------------------------------------------------------------------------------

/// One antler: a beam rising up, out and back from base, then sweeping forward, with tines
/// off its front; points counts the beam's tip as one.
void antler(Builder& b, Vec3 base, float side, int points, float size) {
    const float k = size;
    // Each point is an offset from the one before, scaled by k. At size 1 the tip p3 ends 0.6
    // above the base, 0.26 out to the side and 0.04 behind it.
    const Vec3 p0 = base;
    const Vec3 p1 = p0 + Vec3(side * 0.13f, 0.2f, -0.1f) * k;
    const Vec3 p2 = p1 + Vec3(side * 0.1f, 0.2f, -0.03f) * k;
    const Vec3 p3 = p2 + Vec3(side * 0.03f, 0.2f, 0.09f) * k;
    // Thickness grows with the square root of size, so a large antler gets longer faster than it
    // gets thicker: four times the size is only twice the radius.
    const float r = 0.024f * std::sqrt(k);
    // Neighbouring segments use the same radius where they meet (0.85r, then 0.7r), so the beam
    // tapers without a step.
    b.tube(kId, p0, p1, Vec2(r), Vec2(r * 0.85f), 5, kAntler);
    b.tube(kId, p1, p2, Vec2(r * 0.85f), Vec2(r * 0.7f), 5, kAntler);
    b.tube(kId, p2, p3, Vec2(r * 0.7f), Vec2(r * 0.3f), 5, kAntler);
    // The brow tine first, low and forward, then the rest up the beam.
    const int tines = std::clamp(points - 1, 0, 6);
    // The tip counts as one point, so 4 points give 3 tines, with t at 0, 1/3 and 2/3. Dividing by
    // the number of tines keeps t below 1 and leaves the tip bare. Above 7 points the count stays
    // at 6 tines.
    for (int i = 0; i < tines; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(std::max(tines, 1));
        const Vec3 at = i == 0 ? glm::mix(p0, p1, 0.3f) : glm::mix(p1, p3, t);
        const Vec3 dir =
            i == 0 ? Vec3(side * 0.02f, 0.06f, 0.15f) : Vec3(side * 0.02f, 0.12f, 0.08f);
        // Tines shorten towards the tip: the factor is 1.0 at t = 1/3 and 0.9 at t = 2/3. The brow
        // tine keeps its full length.
        b.tube(kId, at, at + dir * k * (i == 0 ? 1.0f : 1.1f - 0.3f * t), Vec2(r * 0.6f),
               Vec2(r * 0.2f), 4, kAntler);
    }
}

void deer(Builder& b, const MeshRecipe& r, const engine::Skeleton& s) {
    // The bones are looked up by name before any shape is added. After that, each bone() or bind()
    // call sets what carries the shapes that follow it, so moving a shape across such a call
    // changes the bone it moves with.
    const int pelvis = need(s, "pelvis"), chest = need(s, "chest"), neck = need(s, "neck"),
              head = need(s, "head"), tail = need(s, "tail");
    // The trunk bends between the haunch and the shoulders.
    b.bind(Builder::blend(pelvis, chest, Vec3(0, 1, -0.28f), Vec3(0, 1, 0.28f)));
    // This ellipsoid runs from z = -0.62 to 0.58, so both ends of the blend above, at -0.28 and
    // 0.28, lie inside it and the bend falls in the middle of the body.
    b.ellipsoid(kId, Vec3(0, 1.0f, -0.02f), Vec3(0.19f, 0.22f, 0.6f), 6, 8, kFur);
    b.bone(chest);
    // The shoulders here and the haunch below each follow one bone. They overlap the trunk deeply,
    // which covers the places where the legs and neck join it.
    b.ellipsoid(kId, Vec3(0, 0.97f, 0.33f), Vec3(0.17f, 0.25f, 0.28f), 5, 8, kFur);
    b.bone(pelvis);
    b.ellipsoid(kId, Vec3(0, 1.0f, -0.4f), Vec3(0.19f, 0.24f, 0.27f), 5, 8, kFur);
    b.ellipsoid(kId, Vec3(0, 0.99f, -0.6f), Vec3(0.13f, 0.15f, 0.07f), 4, 6,
                kFurLight);  // the rump
    b.bone(tail);
    b.tube(kId, head_of(s, tail), tail_of(s, tail), Vec2(0.05f, 0.03f), Vec2(0.02f, 0.015f), 4,
           kFurLight);
    // The neck grows out of the shoulders; a stag's is thicker.
    const float thick = r.antlers > 0 ? 1.2f + 0.04f * static_cast<float>(r.antlers) : 1.0f;
    b.bind(Builder::blend(chest, neck, Vec3(0, 1.05f, 0.5f), Vec3(0, 1.17f, 0.57f)));
    // The tube starts inside the shoulders rather than at the neck bone's head, so no gap opens
    // when the neck moves. Both ends scale by thick: 5 antler points give 1.2 + 0.2 = 1.4, while a
    // deer without antlers stays at 1.
    b.tube(kId, Vec3(0, 1.0f, 0.44f), tail_of(s, neck), Vec2(0.09f, 0.13f) * thick,
           Vec2(0.055f, 0.065f) * thick, 6, kFur, Vec3(1, 0, 0));
    b.bone(head);
    // Starting slightly above and behind the bone's head sinks the back of the skull into the end
    // of the neck.
    const Vec3 h0 = head_of(s, head) + Vec3(0, 0.03f, -0.02f), h1 = tail_of(s, head);
    b.tube(kId, h0, h1, Vec2(0.075f, 0.085f), Vec2(0.035f, 0.045f), 6, kFur);
    b.box(kId, h1 + Vec3(-0.03f, -0.035f, -0.03f), h1 + Vec3(0.03f, 0.02f, 0.012f),
          kHoof);  // the nose
    // side is the sign of x, so one set of numbers makes both ears and both antlers as mirror
    // images.
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 ear = head_of(s, head) + Vec3(side * 0.05f, 0.08f, 0.02f);
        b.tube(kId, ear, ear + Vec3(side * 0.15f, 0.1f, -0.04f), Vec2(0.04f, 0.012f),
               Vec2(0.012f, 0.005f), 4, kFurDark, Vec3(0, 0, 1));
        // The point count also sets the size: 3 points give 0.85 + 0.15 = 1.0, and 8 give 1.25.
        if (r.antlers > 0)
            antler(b, head_of(s, head) + Vec3(side * 0.05f, 0.1f, 0.05f), side, r.antlers,
                   0.85f + 0.05f * static_cast<float>(r.antlers));
    }
    // Legs: slim below, the haunches and shoulders heavier above.
    for (const char* side : {"l", "r"}) {
        for (const char* end : {"f", "h"}) {
            const bool hind = end[0] == 'h';
            // The names are put together from end and side, so the rig must have upper_fl,
            // upper_fr, upper_hl and upper_hr, and the same four with lower_.
            const int upper = need(s, (std::string("upper_") + end + side).c_str());
            const int lower = need(s, (std::string("lower_") + end + side).c_str());
            b.bone(upper);
            // The leg begins 0.08 above its bone's head so that its top stays buried in the body
            // as it swings.
            b.tube(kId, head_of(s, upper) + Vec3(0, 0.08f, 0), tail_of(s, upper),
                   hind ? Vec2(0.07f, 0.12f) : Vec2(0.055f, 0.08f), Vec2(0.035f, 0.04f), 5, kFur,
                   Vec3(1, 0, 0));
            b.bone(lower);
            b.tube(kId, head_of(s, lower), tail_of(s, lower), Vec2(0.032f), Vec2(0.022f), 5, kFur);
            const Vec3 foot = tail_of(s, lower);
            // The hoof reaches 0.05 below the end of the lower bone, so that bone has to end at y
            // = 0.05 for the deer to stand on the ground. The 0.02 above it overlaps the leg.
            b.box(kId, foot + Vec3(-0.03f, -0.05f, -0.035f), foot + Vec3(0.03f, 0.02f, 0.045f),
                  kHoof);
        }
    }
}

// --- 3. people ----------------------------------------------------------------------------------

struct Outfit {
    // headwear colours whichever of helmet, cap or hair is drawn. outfit_for() fills these fields
    // by position, so a change to their order must be made there too.
    Vec4 shirt, trousers, sleeves, headwear;
    // person() tests helmet, then cap, then hair, and draws only the first that is set. kit is
    // separate and adds the vest, pouches, pack and belt.
    bool helmet = false, kit = false, cap = false, hair = false;
    int rifle = 0;  // 0 none, 1 a service rifle, 2 a hunting rifle with a scope
};

Outfit outfit_for(std::string_view kind) {
    if (kind == "hunter")
        return {Vec4(0.4f, 0.34f, 0.2f, 1),
                Vec4(0.25f, 0.27f, 0.17f, 1),
                Vec4(0.4f, 0.34f, 0.2f, 1),
                Vec4(0.95f, 0.42f, 0.08f, 1),
                false,
                false,
                true,
                false,
                2};
    if (kind == "prisoner")
        return {Vec4(0.72f, 0.66f, 0.52f, 1),
                Vec4(0.3f, 0.3f, 0.33f, 1),
                Vec4(0.72f, 0.66f, 0.52f, 1),
                Vec4(0.2f, 0.14f, 0.1f, 1),
                false,
                false,
                false,
                true,
                0};
    // The soldier's outfit is also the fallback for any kind not tested above.
    return {kOlive, kOliveDark, kOlive, Vec4(0.26f, 0.3f, 0.18f, 1), true, true, false, false, 1};
}

void rifle(Builder& b, const engine::Skeleton& s, int style) {
    const int bone = need(s, "rifle");
    b.bone(bone);
    // The bone's head is the origin of the whole weapon: z runs forward along the barrel and y up,
    // so moving the bone in the rig moves all the parts together.
    const Vec3 grip = head_of(s, bone);
    auto at = [&](float x, float y, float z) { return grip + Vec3(x, y, z); };
    // Any style other than 1 builds the hunting rifle; person() calls this only when the style is
    // not 0.
    if (style == 1) {
        b.box(kId, at(-0.025f, -0.06f, -0.3f), at(0.025f, 0.04f, -0.04f), kGun);  // stock
        b.box(kId, at(-0.03f, -0.04f, -0.04f), at(0.03f, 0.05f, 0.3f), kGun);     // receiver
        b.box(kId, at(-0.02f, -0.2f, 0.06f), at(0.02f, -0.04f, 0.12f), kGun);     // magazine
        b.box(kId, at(-0.015f, 0.05f, 0.0f), at(0.015f, 0.08f, 0.22f), kGun);     // the sight rail
        // The barrel starts at z = 0.3, exactly where the receiver ends, so the two lengths must
        // be changed together.
        b.tube(kId, at(0, 0.01f, 0.3f), at(0, 0.01f, 0.68f), Vec2(0.016f), Vec2(0.014f), 5, kGun);
    } else {
        b.box(kId, at(-0.025f, -0.08f, -0.32f), at(0.025f, 0.03f, 0.02f), kWood);  // stock
        b.box(kId, at(-0.022f, -0.035f, 0.02f), at(0.022f, 0.03f, 0.42f), kWood);  // fore-end
        b.box(kId, at(-0.025f, 0.0f, -0.04f), at(0.025f, 0.045f, 0.14f), kGun);    // action
        b.tube(kId, at(0, 0.02f, 0.14f), at(0, 0.02f, 0.78f), Vec2(0.013f), Vec2(0.011f), 5, kGun);
        b.tube(kId, at(0, 0.09f, -0.06f), at(0, 0.09f, 0.24f), Vec2(0.022f), Vec2(0.026f), 6,
               kGun);  // scope
    }
}

void person(Builder& b, const MeshRecipe& r, const engine::Skeleton& s) {
    // The clothes follow the recipe's kind, not the rig's, since one rig serves several kinds. The
    // trunk and head below are placed by fixed coordinates while the limbs follow the bones, so
    // changing the rig's proportions moves the limbs but not the body.
    const Outfit o = outfit_for(r.kind);
    const int pelvis = need(s, "pelvis"), spine = need(s, "spine"), head = need(s, "head");
    b.bone(pelvis);
    b.box(kId, Vec3(-0.17f, 0.88f, -0.11f), Vec3(0.17f, 1.1f, 0.11f), o.trousers);
    b.bind(Builder::blend(pelvis, spine, Vec3(0, 1.08f, 0), Vec3(0, 1.22f, 0)));
    // The shirt starts at y = 1.06, below the top of the trousers at 1.1, and the blend from
    // pelvis to spine begins at 1.08. The overlap hides the waist as it bends.
    b.tube(kId, Vec3(0, 1.06f, 0), Vec3(0, 1.47f, 0), Vec2(0.165f, 0.11f), Vec2(0.2f, 0.12f), 6,
           o.shirt);
    b.bone(spine);
    // A bar across the shoulders, reaching 0.24 to each side, closes the gap between the torso and
    // the tops of the arms.
    b.tube(kId, Vec3(-0.24f, 1.42f, 0), Vec3(0.24f, 1.42f, 0), Vec2(0.065f, 0.075f),
           Vec2(0.065f, 0.075f), 6, o.shirt, Vec3(0, 1, 0));
    if (o.kit) {
        const Vec4 vest{0.27f, 0.3f, 0.18f, 1};
        b.box(kId, Vec3(-0.19f, 1.13f, -0.14f), Vec3(0.19f, 1.42f, 0.145f), vest);
        // The pouches start at z = 0.14, just inside the vest's front at 0.145, so they look
        // attached. The pack does the same at the back, with 0.01 of overlap.
        for (float x : {-0.11f, 0.0f, 0.11f})
            b.box(kId, Vec3(x - 0.045f, 1.15f, 0.14f), Vec3(x + 0.045f, 1.26f, 0.19f),
                  vest * 0.85f);
        b.box(kId, Vec3(-0.16f, 1.14f, -0.31f), Vec3(0.16f, 1.45f, -0.13f),
              Vec4(0.3f, 0.28f, 0.2f, 1));                                          // pack
        b.box(kId, Vec3(-0.18f, 1.07f, -0.12f), Vec3(0.18f, 1.12f, 0.12f), kBoot);  // belt
    }
    b.bind(Builder::blend(spine, head, Vec3(0, 1.46f, 0), Vec3(0, 1.56f, 0)));
    // The neck runs a little past both ends of the blend, 1.44 to 1.58 against 1.46 to 1.56, so
    // its lower rim goes with the shoulders and its upper rim with the head.
    b.tube(kId, Vec3(0, 1.44f, 0.0f), Vec3(0, 1.58f, 0.01f), Vec2(0.05f), Vec2(0.05f), 5, kSkin);
    b.bone(head);
    b.ellipsoid(kId, Vec3(0, 1.66f, 0.015f), Vec3(0.095f, 0.115f, 0.105f), 5, 7, kSkin);
    // Each covering must stay outside the skull, which tops out at 1.66 + 0.115 = 1.775. The
    // helmet reaches 1.805, the cap 1.8 and the hair 1.78.
    if (o.helmet) {
        b.ellipsoid(kId, Vec3(0, 1.72f, 0.0f), Vec3(0.125f, 0.085f, 0.14f), 4, 8, o.headwear);
        b.box(kId, Vec3(-0.13f, 1.68f, -0.13f), Vec3(0.13f, 1.7f, 0.15f), o.headwear);  // the rim
    } else if (o.cap) {
        b.ellipsoid(kId, Vec3(0, 1.73f, 0.0f), Vec3(0.105f, 0.07f, 0.11f), 4, 7, o.headwear);
        b.box(kId, Vec3(-0.08f, 1.71f, 0.06f), Vec3(0.08f, 1.725f, 0.2f), o.headwear);  // the peak
    } else if (o.hair) {
        b.ellipsoid(kId, Vec3(0, 1.7f, -0.01f), Vec3(0.1f, 0.08f, 0.105f), 4, 7, o.headwear);
    }
    for (const char* side : {"l", "r"}) {
        const int upper = need(s, (std::string("upper_arm_") + side).c_str());
        const int fore = need(s, (std::string("forearm_") + side).c_str());
        b.bone(upper);
        // Raising the start by 0.03 tucks the sleeve into the shoulder bar.
        b.tube(kId, head_of(s, upper) + Vec3(0, 0.03f, 0), tail_of(s, upper), Vec2(0.058f),
               Vec2(0.048f), 5, o.sleeves);
        b.bone(fore);
        b.tube(kId, head_of(s, fore), tail_of(s, fore), Vec2(0.047f), Vec2(0.038f), 5, o.sleeves);
        const Vec3 hand = tail_of(s, fore);
        // The hand is offset along the model's axes, not along the forearm, so it fits an arm that
        // hangs down in the rest pose.
        b.box(kId, hand + Vec3(-0.03f, -0.09f, -0.035f), hand + Vec3(0.03f, 0.0f, 0.035f), kSkin);
        const int thigh = need(s, (std::string("thigh_") + side).c_str());
        const int shin = need(s, (std::string("shin_") + side).c_str());
        b.bone(thigh);
        b.tube(kId, head_of(s, thigh), tail_of(s, thigh), Vec2(0.082f), Vec2(0.062f), 5,
               o.trousers);
        b.bone(shin);
        b.tube(kId, head_of(s, shin), tail_of(s, shin), Vec2(0.06f), Vec2(0.046f), 5, o.trousers);
        const Vec3 ankle = tail_of(s, shin);
        // The sole lies 0.09 below the end of the shin, so the shin has to end at y = 0.09 for the
        // boots to rest on the ground. The box reaches further forward than back to form the toe.
        b.box(kId, ankle + Vec3(-0.055f, -0.09f, -0.08f), ankle + Vec3(0.055f, 0.05f, 0.19f),
              kBoot);
    }
    // Without a rifle the bone is not looked up, so a prisoner's rig could do without one.
    if (o.rifle) rifle(b, s, o.rifle);
}

// --- 4. machines -----------------------------------------------------------------------------

const Vec4 kTyre{0.1f, 0.1f, 0.1f, 1.0f};
const Vec4 kHub{0.45f, 0.45f, 0.44f, 1.0f};
const Vec4 kGlass{0.2f, 0.28f, 0.38f, 1.0f};

void wheels(Builder& b, const engine::Skeleton& s, float radius, float width) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto& d = s.bone(static_cast<int>(i)).def;
        // A bone counts as a wheel if its name begins with "wheel"; rfind with position 0 tests
        // only the start. The rig thus decides how many wheels there are and where, and a rig
        // without any adds nothing here.
        if (d.name.rfind("wheel", 0) != 0) continue;
        b.bone(static_cast<int>(i));
        // The sign points away from the vehicle's centre line, so the hub lands on the outer face.
        // A wheel at x = 0 is treated as being on the positive side.
        const float side = d.head.x < 0.0f ? -1.0f : 1.0f;
        const Vec3 in = d.head - Vec3(side * width * 0.5f, 0, 0),
                   out = d.head + Vec3(side * width * 0.5f, 0, 0);
        b.tube(kId, in, out, Vec2(radius), Vec2(radius), 10, kTyre, Vec3(0, 1, 0));
        // The hub and a bar across it show the wheel turning.
        b.tube(kId, out, out + Vec3(side * 0.02f, 0, 0), Vec2(radius * 0.5f), Vec2(radius * 0.45f),
               6, kHub, Vec3(0, 1, 0));
        // The choice by side makes the bar stick out 0.03 outward while keeping the first corner's
        // x the smaller one. That is 0.01 further than the hub, so the bar stays visible.
        b.box(kId, out + Vec3(side < 0 ? -0.03f : 0.0f, -radius * 0.8f, -0.04f),
              out + Vec3(side < 0 ? 0.0f : 0.03f, radius * 0.8f, 0.04f), kHub);
    }
}

void jeep(Builder& b, const engine::Skeleton& s) {
    const Vec4 body{0.3f, 0.36f, 0.24f, 1.0f};
    b.bone(need(s, "body"));
    b.box(kId, Vec3(-0.85f, 0.45f, -1.75f), Vec3(0.85f, 1.05f, 1.75f), body);
    b.box(kId, Vec3(-0.8f, 1.05f, 0.75f), Vec3(0.8f, 1.12f, 1.75f), body * 0.9f);  // the bonnet
    b.box(kId, Vec3(-0.8f, 1.05f, 0.6f), Vec3(0.8f, 1.55f, 0.66f), kGlass);        // windscreen
    // x is the left edge of each post, not its centre: -0.8 to -0.75 and 0.75 to 0.8 are
    // symmetric.
    for (float x : {-0.8f, 0.75f})
        b.box(kId, Vec3(x, 1.05f, -1.3f), Vec3(x + 0.05f, 1.75f, -1.25f), kGun);
    b.box(kId, Vec3(-0.8f, 1.7f, -1.3f), Vec3(0.8f, 1.75f, -1.25f), kGun);  // the roll bar
    for (float x : {-0.45f, 0.45f})
        b.box(kId, Vec3(x - 0.25f, 1.05f, -0.6f), Vec3(x + 0.25f, 1.45f, -0.4f), kBoot);  // seats
    // The spare wheel is carried by the body, so it does not turn with the others. It starts flush
    // with the rear face at z = -1.75.
    b.tube(kId, Vec3(0, 0.9f, -1.75f), Vec3(0, 0.9f, -1.95f), Vec2(0.34f), Vec2(0.34f), 10, kTyre,
           Vec3(1, 0, 0));
    for (float x : {-0.6f, 0.6f})
        b.box(kId, Vec3(x - 0.1f, 0.8f, 1.75f), Vec3(x + 0.1f, 0.92f, 1.78f),
              Vec4(0.95f, 0.9f, 0.7f, 1));
    // wheels() changes the current bone, so any new body part belongs before this call.
    wheels(b, s, 0.38f, 0.26f);
}

void truck(Builder& b, const engine::Skeleton& s) {
    const Vec4 cab{0.33f, 0.37f, 0.26f, 1.0f}, canvas{0.46f, 0.44f, 0.33f, 1.0f};
    b.bone(need(s, "body"));
    b.box(kId, Vec3(-1.0f, 0.75f, -3.1f), Vec3(1.0f, 1.0f, 3.1f), kGun);  // the chassis
    b.box(kId, Vec3(-1.1f, 1.0f, 1.5f), Vec3(1.1f, 2.5f, 3.1f), cab);
    b.box(kId, Vec3(-1.0f, 1.8f, 3.1f), Vec3(1.0f, 2.35f, 3.13f), kGlass);
    // The bed stops at z = 1.4 and the cab starts at 1.5, which leaves a visible gap above the
    // chassis.
    b.box(kId, Vec3(-1.2f, 1.0f, -3.1f), Vec3(1.2f, 1.4f, 1.4f), cab * 0.9f);  // the bed
    b.box(kId, Vec3(-1.15f, 1.4f, -3.05f), Vec3(1.15f, 2.7f, 1.35f), canvas);  // its cover
    // The hoops stand 0.02 proud of the cover at the sides and top (1.17 against 1.15, 2.72
    // against 2.7), so they show as ribs.
    for (float z : {-2.4f, -1.2f, 0.0f, 1.2f})
        b.box(kId, Vec3(-1.17f, 2.1f, z - 0.04f), Vec3(1.17f, 2.72f, z + 0.04f), canvas * 0.85f);
    wheels(b, s, 0.5f, 0.36f);
}

void tank(Builder& b, const engine::Skeleton& s) {
    const Vec4 hull{0.32f, 0.34f, 0.28f, 1.0f};
    b.bone(need(s, "body"));
    b.box(kId, Vec3(-1.2f, 0.55f, -2.9f), Vec3(1.2f, 1.5f, 2.9f), hull);
    b.box(kId, Vec3(-1.2f, 1.1f, 2.9f), Vec3(1.2f, 1.5f, 3.2f), hull * 0.9f);  // the glacis
    // The tracks span 1.05 to 1.65 on each side, so they overlap the hull's edge at 1.2 and leave
    // no gap.
    for (float x : {-1.35f, 1.35f})
        b.box(kId, Vec3(x - 0.3f, 0.05f, -3.0f), Vec3(x + 0.3f, 0.85f, 3.0f), kTyre);  // tracks
    // From here the parts belong to the turret bone, and then to the gun bone, so each can turn
    // apart from the hull.
    b.bone(need(s, "turret"));
    b.box(kId, Vec3(-0.95f, 1.5f, -1.5f), Vec3(0.95f, 2.15f, 0.9f), hull * 1.05f);
    b.tube(kId, Vec3(0, 2.15f, -0.6f), Vec3(0, 2.3f, -0.6f), Vec2(0.3f), Vec2(0.28f), 8,
           hull);  // the hatch
    b.bone(need(s, "gun"));
    // The barrel begins at z = 0.8, inside the turret's front at 0.9, which hides its end when the
    // gun tilts.
    b.tube(kId, Vec3(0, 1.85f, 0.8f), Vec3(0, 1.85f, 4.4f), Vec2(0.1f), Vec2(0.08f), 8, hull * 0.8f,
           Vec3(1, 0, 0));
    // At 0.62 the wheels are slightly wider than the 0.6 tracks. If their bones are centred on the
    // tracks, the tyres stand 0.01 proud and the hubs show.
    wheels(b, s, 0.36f, 0.62f);
}

void helicopter(Builder& b, const engine::Skeleton& s) {
    const Vec4 body{0.3f, 0.35f, 0.3f, 1.0f};
    b.bone(need(s, "body"));
    b.ellipsoid(kId, Vec3(0, 1.35f, 0.2f), Vec3(0.95f, 0.9f, 2.2f), 6, 10, body);
    b.ellipsoid(kId, Vec3(0, 1.55f, 1.65f), Vec3(0.68f, 0.5f, 0.7f), 5, 8, kGlass);  // the cockpit
    // The tail boom starts at z = -1.4, well inside the body, which ends at -2.0.
    b.tube(kId, Vec3(0, 1.7f, -1.4f), Vec3(0, 1.95f, -5.7f), Vec2(0.35f, 0.4f), Vec2(0.12f, 0.16f),
           6, body);
    b.box(kId, Vec3(-0.04f, 1.95f, -5.9f), Vec3(0.04f, 2.9f, -5.3f), body);  // the fin
    for (float x : {-0.85f, 0.85f}) {
        b.box(kId, Vec3(x - 0.05f, 0.0f, -1.2f), Vec3(x + 0.05f, 0.08f, 1.8f), kGun);  // skids
        for (float z : {-0.6f, 1.0f})
            b.box(kId, Vec3(x - 0.03f, 0.08f, z), Vec3(x + 0.03f, 0.6f, z + 0.06f), kGun);
    }
    // The mast stays on the body bone; only the blades below go on the rotor bone and spin.
    b.tube(kId, Vec3(0, 2.2f, 0.2f), Vec3(0, 2.6f, 0.2f), Vec2(0.12f), Vec2(0.1f), 6,
           kGun);  // the mast
    const int rotor = need(s, "rotor");
    b.bone(rotor);
    const Vec3 hub = head_of(s, rotor) + Vec3(0, 0.08f, 0);
    for (int i = 0; i < 4; ++i) {
        // The four blades rest at 45, 135, 225 and 315 degrees, diagonal to the body.
        const float a = glm::radians(45.0f + 90.0f * static_cast<float>(i));
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        // The cross product is horizontal and at right angles to the blade. It orients the flat
        // cross-section, so the wide radius lies level and the thin one is vertical.
        b.tube(kId, hub, hub + dir * 5.2f, Vec2(0.2f, 0.025f), Vec2(0.16f, 0.02f), 4, kGun,
               glm::cross(dir, Vec3(0, 1, 0)));
    }
    const int tail = need(s, "tail_rotor");
    b.bone(tail);
    const Vec3 th = head_of(s, tail) + Vec3(0.06f, 0, 0);
    // Each pass makes a bar right through the hub, so two bars at 0 and 90 degrees look like four
    // blades. They lie in the y-z plane, facing sideways.
    for (int i = 0; i < 2; ++i) {
        const float a = glm::radians(90.0f * static_cast<float>(i));
        const Vec3 dir(0, std::cos(a), std::sin(a));
        b.tube(kId, th - dir * 0.75f, th + dir * 0.75f, Vec2(0.09f, 0.015f), Vec2(0.09f, 0.015f), 4,
               kGun, glm::cross(dir, Vec3(1, 0, 0)));
    }
}

void jet(Builder& b, const engine::Skeleton& s) {
    const Vec4 grey{0.55f, 0.58f, 0.6f, 1.0f};
    b.bone(need(s, "body"));
    b.tube(kId, Vec3(0, 1.6f, -5.5f), Vec3(0, 1.6f, 4.5f), Vec2(0.7f, 0.75f), Vec2(0.55f, 0.6f), 8,
           grey);
    // The nose starts with the same radii the fuselage ends with at z = 4.5, so the join is
    // smooth.
    b.tube(kId, Vec3(0, 1.6f, 4.5f), Vec3(0, 1.55f, 6.6f), Vec2(0.55f, 0.6f), Vec2(0.03f), 8,
           grey);  // the nose
    b.ellipsoid(kId, Vec3(0, 2.15f, 2.9f), Vec3(0.4f, 0.35f, 1.2f), 4, 8, kGlass);
    for (float side : {-1.0f, 1.0f}) {
        // Each flat surface is drawn twice with its corners in opposite order, so it faces both
        // ways and can be seen from above and below. Changing a corner means changing it in both
        // triangles.
        b.triangle(kId, Vec3(side * 0.6f, 1.5f, 1.5f), Vec3(side * 4.6f, 1.45f, -2.8f),
                   Vec3(side * 0.6f, 1.5f, -3.6f), grey);
        b.triangle(kId, Vec3(side * 0.6f, 1.5f, -3.6f), Vec3(side * 4.6f, 1.45f, -2.8f),
                   Vec3(side * 0.6f, 1.5f, 1.5f), grey);
        b.triangle(kId, Vec3(side * 0.5f, 1.7f, -4.3f), Vec3(side * 2.0f, 1.65f, -5.6f),
                   Vec3(side * 0.5f, 1.7f, -5.6f), grey);
        b.triangle(kId, Vec3(side * 0.5f, 1.7f, -5.6f), Vec3(side * 2.0f, 1.65f, -5.6f),
                   Vec3(side * 0.5f, 1.7f, -4.3f), grey);
    }
    // The fin is doubled in the same way, to be seen from left and right.
    b.triangle(kId, Vec3(0, 2.2f, -3.6f), Vec3(0, 3.9f, -5.5f), Vec3(0, 2.2f, -5.6f), grey);
    b.triangle(kId, Vec3(0, 2.2f, -5.6f), Vec3(0, 3.9f, -5.5f), Vec3(0, 2.2f, -3.6f), grey);
    // The legs reach y = 1.0, above the fuselage's underside at 1.6 - 0.75 = 0.85, so their tops
    // are hidden inside it.
    for (float z : {-1.5f, 3.5f})
        b.box(kId, Vec3(-0.05f, 0.0f, z), Vec3(0.05f, 1.0f, z + 0.1f), kGun);  // the gear legs
}

void turret(Builder& b, const engine::Skeleton& s) {
    const Vec4 steel{0.3f, 0.3f, 0.32f, 1.0f}, sand{0.6f, 0.54f, 0.4f, 1.0f};
    b.bone(need(s, "base"));
    for (int i = 0; i < 10; ++i) {  // a ring of sandbags
        const float a = glm::radians(36.0f * static_cast<float>(i));
        // Ten bags 36 degrees apart at radius 1.35 have centres about 0.83 apart, just under twice
        // their 0.42 radius, so neighbours touch. A centre height equal to the 0.3 vertical radius
        // rests them on the ground.
        const Vec3 c(std::cos(a) * 1.35f, 0.3f, std::sin(a) * 1.35f);
        b.ellipsoid(kId, c, Vec3(0.42f, 0.3f, 0.42f), 3, 6, sand);
    }
    // The pedestal belongs to the fixed base and ends at y = 0.9, where the turning part begins.
    b.tube(kId, Vec3(0, 0, 0), Vec3(0, 0.9f, 0), Vec2(0.35f), Vec2(0.3f), 8, steel);
    b.bone(need(s, "turret"));
    b.box(kId, Vec3(-0.6f, 0.9f, -0.7f), Vec3(0.6f, 1.7f, 0.6f), steel);
    b.box(kId, Vec3(-0.75f, 1.0f, 0.6f), Vec3(0.75f, 1.9f, 0.68f), steel * 0.9f);  // the shield
    b.bone(need(s, "gun"));
    // Both barrels start at z = 0.3, inside the housing, and pass through the shield, so tilting
    // the gun does not expose their ends.
    for (float x : {-0.18f, 0.18f})
        b.tube(kId, Vec3(x, 1.45f, 0.3f), Vec3(x, 1.45f, 2.9f), Vec2(0.07f), Vec2(0.06f), 6, kGun,
               Vec3(1, 0, 0));
}

}  // namespace

engine::MeshPtr build_rigged_mesh(const MeshRecipe& r, const engine::Rig& rig) {
    Builder b(r.color);
    const engine::Skeleton& s = rig.skeleton();
    // The rig chooses the body and the recipe only varies it, through its kind for people and its
    // antlers for deer. The rig's kind must therefore match a name that rig_use() gives out; any
    // other adds no shapes.
    if (rig.kind() == "deer")
        deer(b, r, s);
    else if (rig.kind() == "human")
        person(b, r, s);
    else if (rig.kind() == "jeep")
        jeep(b, s);
    else if (rig.kind() == "truck")
        truck(b, s);
    else if (rig.kind() == "tank")
        tank(b, s);
    else if (rig.kind() == "helicopter")
        helicopter(b, s);
    else if (rig.kind() == "jet")
        jet(b, s);
    else if (rig.kind() == "turret")
        turret(b, s);
    auto m = b.finish(r.kind);
    // Scaling comes last and works from the origin, so feet at y = 0 stay there: a y size of 2
    // moves a point at 1.8 to 3.6. A size of 1 on all axes skips the loop.
    if (r.size != Vec3(1.0f))
        for (Vec3& p : m->positions) p *= r.size;
    return m;
}

}  // namespace frontend
