/*
 * Turns a time of day, a weather, a sun heading and a haze factor into the light values for a
 * frame. A fixed palette gives the base for the hour, the sun's direction and strength follow from
 * its elevation, and the weather then adjusts that result before haze scales the fog. The
 * calculation is static and keeps no state, so it also works without a Sky component; light() just
 * feeds it the component's fields.
 */
#include "engine/render/sky.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"

namespace engine {

namespace {

/// The sun's height above the horizon (degrees) and its colours for each time of day.
struct DayPoint {
    // Negative when the sun is below the horizon, as at night.
    float elevation;
    Vec3 sun, zenith, horizon;
    float exposure;
};

DayPoint day_point(TimeOfDay t) {
    switch (t) {
        case TimeOfDay::Dawn:
            return {6.0f, {1.0f, 0.55f, 0.32f}, {0.16f, 0.24f, 0.45f}, {0.95f, 0.62f, 0.45f}, 1.3f};
        case TimeOfDay::Morning:
            return {24.0f, {1.0f, 0.88f, 0.72f}, {0.18f, 0.36f, 0.72f}, {0.72f, 0.8f, 0.9f}, 1.05f};
        case TimeOfDay::Noon:
            return {58.0f, {1.0f, 0.97f, 0.9f}, {0.13f, 0.32f, 0.74f}, {0.62f, 0.76f, 0.92f}, 1.0f};
        case TimeOfDay::Afternoon:
            return {32.0f, {1.0f, 0.9f, 0.76f}, {0.15f, 0.33f, 0.7f}, {0.7f, 0.78f, 0.88f}, 1.0f};
        case TimeOfDay::Dusk:
            return {4.0f, {1.0f, 0.45f, 0.2f}, {0.1f, 0.12f, 0.3f}, {0.98f, 0.5f, 0.3f}, 1.5f};
        case TimeOfDay::Night:
            return {
                -12.0f, {0.25f, 0.3f, 0.45f}, {0.01f, 0.015f, 0.04f}, {0.04f, 0.05f, 0.09f}, 2.2f};
    }
    // Reached only by a value outside the enumerators, which is treated as noon.
    return day_point(TimeOfDay::Noon);
}

}  // namespace

SkyLight Sky::light_for(TimeOfDay time, Weather weather, float sun_heading, float haze) {
    const DayPoint d = day_point(time);
    SkyLight l;
    // Night's -12 degrees becomes 2 here, so the light still comes from above; the strength below
    // uses the unraised elevation.
    const float el = glm::radians(std::max(d.elevation, 2.0f));  // a low sun still lights
    const float az = glm::radians(sun_heading);
    const Vec3 to_sun(std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az));
    l.sun_direction = -glm::normalize(to_sun);
    // A low sun passes through more air: less of it arrives.
    const float strength =
        std::clamp(std::sin(glm::radians(d.elevation)) * 2.2f + 0.35f, 0.25f, 1.6f);
    // Night ends at 0.25 * 0.15 = 0.0375 of its sun colour.
    l.sun_color = d.sun * strength * (time == TimeOfDay::Night ? 0.15f : 1.0f);
    l.zenith = d.zenith;
    l.horizon = d.horizon;
    // Uses the strength before the night and weather factors, so neither dims the bounce.
    l.ground_bounce = Vec3(0.2f, 0.22f, 0.15f) * (0.4f + 0.6f * strength);
    l.exposure = d.exposure;
    l.ambient = 0.45f;
    // Fields a case leaves alone keep the values set above or SkyLight's defaults, such as a full
    // sun_disc.
    switch (weather) {
        case Weather::Clear:
            l.cloud_cover = 0.25f;
            l.fog_density = 0.00035f;
            break;
        case Weather::Cloudy:
            l.cloud_cover = 0.55f;
            l.fog_density = 0.0005f;
            l.sun_color *= 0.8f;
            break;
        case Weather::Overcast: {
            // The sun is a bright patch behind the cloud; the sky's grey light does the work.
            l.cloud_cover = 1.0f;
            l.sun_disc = 0.0f;
            l.sun_color *= 0.22f;
            l.ambient = 0.95f;
            // The weights sum to 1, so grey keeps the horizon's brightness: noon gives 0.75. The
            // mixes below keep 15% of the hour's own colour.
            const float grey = glm::dot(d.horizon, Vec3(0.3f, 0.5f, 0.2f));
            l.zenith = glm::mix(d.zenith, Vec3(grey * 0.8f), 0.85f);
            l.horizon = glm::mix(d.horizon, Vec3(grey * 0.95f), 0.85f);
            l.fog_density = 0.0009f;
            break;
        }
        case Weather::Mist:
            l.cloud_cover = 0.7f;
            l.sun_disc = 0.35f;
            l.sun_color *= 0.55f;
            l.ambient = 0.75f;
            l.horizon = glm::mix(d.horizon, Vec3(0.78f, 0.8f, 0.82f), 0.6f);
            l.fog_density = 0.006f;
            l.fog_height = 40.0f;
            break;
    }
    // Must follow the switch, which assigns the density outright.
    l.fog_density *= haze;
    return l;
}

SkyLight Sky::light() const {
    return light_for(time_of_day, weather, sun_heading, haze);
}

Sky* Sky::current() {
    for (Sky* s : runtime().find_components<Sky>(false))
        if (s->enabled()) return s;
    return nullptr;
}

void Sky::describe(TypeBuilder<Sky>& t) {
    t.field("time_of_day", &Sky::time_of_day);
    t.field("weather", &Sky::weather);
    t.field("sun_heading", &Sky::sun_heading);
    t.field("haze", &Sky::haze);
}

ENGINE_REGISTER_COMPONENT(Sky)

}  // namespace engine
