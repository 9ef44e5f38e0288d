#pragma once
// The player's volume controls: master, effects, ambience and interface, each 0..100 percent,
// kept in the persistent store under keys of the engine's own ("ridgeline.audio.*", which no
// game key can be). Mixers that make sound read them every frame.
#include <optional>
#include <string_view>

#include "engine/audio/audio.hpp"

namespace engine {

class Store;

/// The four volumes, as gains 0..1.
struct AudioVolumes {
    float master = 1.0f;
    float effects = 1.0f;
    float ambience = 1.0f;
    float interface = 1.0f;
    /// master times the bus's own volume.
    float gain(AudioBus bus) const;
};

/// The volumes in force now (full until loaded or set).
const AudioVolumes& audio_volumes();
/// Changes one volume ("master", "effects", "ambience", "interface") to percent (clamped to
/// 0..100) and writes it to store; false for an unknown name.
bool set_audio_volume(Store& store, std::string_view name, int percent);
/// One volume in percent, or nullopt for an unknown name.
std::optional<int> audio_volume_percent(std::string_view name);
/// Reads the four volumes from store (a missing or out-of-range entry: 100, or clamped).
void load_audio_volumes(Store& store);
/// The store key of a volume ("ridgeline.audio.master" ...), or nullptr for an unknown name.
const char* audio_volume_key(std::string_view name);
/// Back to full volume everywhere (tests).
void reset_audio_volumes();

}  // namespace engine
