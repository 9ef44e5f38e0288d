#pragma once
// The light and air of a level: the time of day and the weather, from which the sun's
// direction and colour, the sky's colours, the clouds and the haze follow. A level's content
// carries one; the renderer lights the world by the first enabled one on an active object
// (a clear noon when there is none). Headless it is data.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

enum class TimeOfDay { Dawn, Morning, Noon, Afternoon, Dusk, Night };
enum class Weather { Clear, Cloudy, Overcast, Mist };

/// What the renderer needs to light a frame, worked out from a Sky.
struct SkyLight {
    Vec3 sun_direction{0.0f, -1.0f, 0.0f};   // unit, from the sun toward the ground
    Vec3 sun_color{1.0f};                    // linear, at full strength (shadowed ground gets none)
    Vec3 zenith{0.2f, 0.4f, 0.8f};           // linear sky colour straight up
    Vec3 horizon{0.7f, 0.8f, 0.9f};          // linear sky colour at the horizon
    Vec3 ground_bounce{0.25f, 0.25f, 0.2f};  // linear light from below (hemisphere ambient)
    float ambient = 0.35f;                   // strength of the sky's light in the shade
    float cloud_cover = 0.2f;                // 0 clear .. 1 overcast
    float fog_density = 0.0006f;             // per metre, at the ground
    float fog_height = 120.0f;               // metres over which the haze thins upward
    float sun_disc = 1.0f;                   // 0 hidden behind cloud .. 1 bright
    float exposure = 1.0f;
};

class Sky : public Component {
    ENGINE_COMPONENT(Sky)
  public:
    TimeOfDay time_of_day = TimeOfDay::Noon;
    Weather weather = Weather::Clear;
    float sun_heading = 200.0f;  // compass yaw of the sun, degrees (0: +z, 90: +x)
    float haze = 1.0f;           // multiplies the weather's haze

    /// The light this sky gives.
    SkyLight light() const;
    /// The light of a time of day and weather with the sun at a compass heading.
    static SkyLight light_for(TimeOfDay time, Weather weather, float sun_heading,
                              float haze = 1.0f);
    /// The enabled sky on an active object that the renderer uses, or nullptr.
    static Sky* current();

    static void describe(TypeBuilder<Sky>& t);
};

}  // namespace engine

ENGINE_ENUM_NAMES(
    engine::TimeOfDay,
    {{0, "Dawn"}, {1, "Morning"}, {2, "Noon"}, {3, "Afternoon"}, {4, "Dusk"}, {5, "Night"}})
ENGINE_ENUM_NAMES(engine::Weather, {{0, "Clear"}, {1, "Cloudy"}, {2, "Overcast"}, {3, "Mist"}})
