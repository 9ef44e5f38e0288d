/*
 * Turns a key or pad release into a claim that one caller per frame can win, remembered in two
 * variables shared by the whole program.
 */
#include "game/controls/back_key.hpp"

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"

using engine::Input;
using engine::PadButton;

namespace {
// Starting values below any real count or time, so the first release is not mistaken for one
// already taken.
long g_taken_frame = -1;
double g_taken_time = -1.0;
}  // namespace

bool back_key_released() {
    return Input::get_key_up(engine::Key::Escape) || Input::get_pad_button_up(PadButton::Back) ||
           Input::get_pad_button_up(PadButton::B);
}

bool take_back_key() {
    if (!back_key_released()) return false;
    // A frame is named by its count and its real time together: a test's fresh runtime starts
    // counting again from 0.
    const long frame = engine::runtime().frame_count();
    const double time = engine::runtime().real_time();
    if (frame == g_taken_frame && time == g_taken_time) return false;
    // Recorded before the ad check: when this release closes an ad, later callers in the same
    // frame are refused too, although the ad is already gone.
    g_taken_frame = frame;
    g_taken_time = time;
    if (full_screen_ad_up()) {
        close_full_screen_ad();
        return false;
    }
    return true;
}

bool full_screen_ad_up() {
    return engine::AdPlatform::interstitial_showing() || engine::AdPlatform::rewarded_showing();
}

void close_full_screen_ad() {
    if (engine::AdPlatform::interstitial_showing()) engine::AdPlatform::close_interstitial();
    if (engine::AdPlatform::rewarded_showing()) engine::AdPlatform::close_rewarded();
}
