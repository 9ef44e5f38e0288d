/*
 * Lists the skills there are to choose from and turns a skill's YAML map into a Skill. load_skill
 * looks each key up in kLimits, whose row gives both the member to write and the range read_number
 * holds the value to. Limits the file leaves out keep the defaults of Skill.
 */
#include "app/autopilot/skill.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/core/data.hpp"
#include "engine/core/errors.hpp"

namespace app {
namespace {

struct Limit {
    const char* key;
    // A pointer to member lets one loop set whichever float the key names.
    float Skill::*field;
    float lo, hi;  // the range a person's value can take
};

// A float of Skill without a row here cannot be set from a file: its key is refused as unknown.
constexpr Limit kLimits[] = {
    {"reaction_time", &Skill::reaction_time, 0.0f, 5.0f},
    {"reaction_spread", &Skill::reaction_spread, 0.0f, 5.0f},
    {"turn_rate", &Skill::turn_rate, 1.0f, 3600.0f},
    {"turn_acceleration", &Skill::turn_acceleration, 1.0f, 100000.0f},
    {"aim_error", &Skill::aim_error, 0.0f, 20.0f},
    {"aim_error_per_100m", &Skill::aim_error_per_100m, 0.0f, 20.0f},
    {"scope_error_factor", &Skill::scope_error_factor, 0.0f, 1.0f},
    {"scope_settle_time", &Skill::scope_settle_time, 0.0f, 10.0f},
    {"scope_sway", &Skill::scope_sway, 0.0f, 20.0f},
    {"scope_distance", &Skill::scope_distance, 0.0f, 1000.0f},
    {"hurried_shot_chance", &Skill::hurried_shot_chance, 0.0f, 1.0f},
    {"walk_speed", &Skill::walk_speed, 0.05f, 1.0f},
    {"notice_size", &Skill::notice_size, 0.1f, 720.0f},
    {"memory", &Skill::memory, 0.0f, 60.0f},
    {"scan_rate", &Skill::scan_rate, 1.0f, 720.0f},
};

float read_number(const engine::Data& node, const Limit& limit) {
    if (!node.is_scalar()) node.fail(std::string(limit.key) + " must be a number");
    float v = 0.0f;
    const std::string& s = node.scalar;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "0.4s" parses as 0.4 but stops at the s, so it is refused.
    if (ec != std::errc() || end != s.data() + s.size())
        node.fail(std::string(limit.key) + " must be a number, not '" + s + "'");
    // Both ends are allowed: walk_speed takes 0.05 and 1, but not 1.2.
    if (v < limit.lo || v > limit.hi)
        node.fail(std::string(limit.key) + " must be from " + std::to_string(limit.lo) + " to " +
                  std::to_string(limit.hi));
    return v;
}

// With no dot or slash allowed, a name stays a single file name inside the skills folder; "../x"
// fails, and so do capitals.
bool plain_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

std::vector<std::string> skill_names(const std::string& content_dir) {
    std::vector<std::string> names{"perfect"};
    std::error_code ec;
    // With the error code passed, a missing folder gives an empty walk, leaving just "perfect".
    for (const auto& e : std::filesystem::directory_iterator(content_dir + "/skills", ec))
        if (e.path().extension() == ".yaml" && plain_name(e.path().stem().string()))
            names.push_back(e.path().stem().string());
    // Sorting starts after the first entry so that "perfect" stays at the front.
    std::sort(names.begin() + 1, names.end());
    return names;
}

Skill load_skill(const std::string& content_dir, const std::string& name) {
    const std::string label = "content/skills/" + name + ".yaml";
    // Checked before the name becomes part of a path that is opened.
    if (!plain_name(name)) throw engine::ContentError(label + ": not a skill name");
    const engine::Data doc =
        engine::Data::parse_file(content_dir + "/skills/" + name + ".yaml", label);
    if (!doc.is_map()) doc.fail("a skill is a map of limits");
    Skill skill;
    skill.name = name;
    for (const auto& [key, node] : doc.entries) {
        const Limit* limit = nullptr;
        for (const Limit& l : kLimits)
            if (key == l.key) limit = &l;
        if (!limit) node.fail("unknown limit '" + key + "'");
        skill.*(limit->field) = read_number(node, *limit);
    }
    return skill;
}

}  // namespace app
