/*
 * Holds the four volume gains in one static object and reaches them by name through a table that
 * ties each name to its store key and its AudioVolumes member. Setting a volume clamps the
 * percent, changes the gain in memory, then writes the percent to the store; loading goes the
 * other way. The "volume" console command uses the same setter and getter as other callers, so
 * both follow the same rules.
 */
#include "engine/audio/audio_settings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/console/console.hpp"
#include "engine/console/script.hpp"
#include "engine/store/store.hpp"

namespace engine {

namespace {

// The pointer to member lets one lookup serve reading, setting and loading. A further volume needs
// a row here, a member in AudioVolumes and a case in gain().
struct Control {
    const char* name;
    const char* key;
    float AudioVolumes::*gain;
};

constexpr std::array<Control, 4> kControls{{
    {"master", "ridgeline.audio.master", &AudioVolumes::master},
    {"effects", "ridgeline.audio.effects", &AudioVolumes::effects},
    {"ambience", "ridgeline.audio.ambience", &AudioVolumes::ambience},
    {"interface", "ridgeline.audio.interface", &AudioVolumes::interface},
}};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
AudioVolumes& volumes() {
    static AudioVolumes v;
    return v;
}

const Control* control(std::string_view name) {
    for (const Control& c : kControls)
        if (name == c.name) return &c;
    return nullptr;
}

// Rounds to nearest because most percents divided by 100 are inexact in binary; truncating could
// read a value back one lower than it was set.
int to_percent(float gain) {
    return static_cast<int>(std::lround(gain * 100.0f));
}

// The console's way to set them: "volume" lists the four, "volume NAME PERCENT" sets one.
void volume_command(const Console::Args& args, std::ostream& out, int) {
    if (args.empty()) {
        for (const Control& c : kControls)
            out << "value: volume " << c.name << " = " << to_percent(volumes().*c.gain) << "\n";
        return;
    }
    if (args.size() != 2) throw ScriptError("volume [master|effects|ambience|interface PERCENT]");
    int percent = 0;
    try {
        std::size_t used = 0;
        percent = std::stoi(args[1], &used);
        // stoi stops quietly at the first non-digit, so "50%" would pass as 50. The throw lands in
        // the catch below and gives the same error as text with no number or one too large.
        if (used != args[1].size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
        throw ScriptError("volume: '" + args[1] + "' is not a whole number of percent");
    }
    // An out-of-range percent is no error: "volume master 150" stores 100, and the line printed
    // afterwards reads the value back, so it shows 100.
    if (!set_audio_volume(store(), args[0], percent))
        throw ScriptError("volume: no volume named '" + args[0] + "'");
    out << "value: volume " << args[0] << " = " << *audio_volume_percent(args[0]) << "\n";
}

const bool kRegistered = (Console::add_command("volume", volume_command), true);

}  // namespace

float AudioVolumes::gain(AudioBus bus) const {
    switch (bus) {
        case AudioBus::Ambience:
            return master * ambience;
        case AudioBus::Interface:
            return master * interface;
        default:
            return master * effects;
    }
}

const AudioVolumes& audio_volumes() {
    return volumes();
}

bool set_audio_volume(Store& store, std::string_view name, int percent) {
    const Control* c = control(name);
    if (!c) return false;
    percent = std::clamp(percent, 0, 100);
    volumes().*c->gain = static_cast<float>(percent) / 100.0f;
    store.set_int(c->key, percent);
    return true;
}

std::optional<int> audio_volume_percent(std::string_view name) {
    const Control* c = control(name);
    if (!c) return std::nullopt;
    return to_percent(volumes().*c->gain);
}

void load_audio_volumes(Store& store) {
    for (const Control& c : kControls)
        volumes().*c.gain =
            static_cast<float>(std::clamp(store.get_int(c.key, 100), 0, 100)) / 100.0f;
}

const char* audio_volume_key(std::string_view name) {
    const Control* c = control(name);
    return c ? c->key : nullptr;
}

// Resets only the gains in memory; the store keeps its entries, so a later load_audio_volumes
// brings them back.
void reset_audio_volumes() {
    volumes() = AudioVolumes{};
}

}  // namespace engine
