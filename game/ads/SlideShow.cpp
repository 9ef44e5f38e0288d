/*
 * Cycles through the mini-ad panels on a timer advanced by the GUI callback. Every change switches
 * all panels off before one goes on, so a single panel shows whatever the scene had active.
 */
#include "game/ads/SlideShow.hpp"

#include "engine/core/runtime.hpp"

namespace WexAdSdk {

void SlideShow::on_create() {
    for (engine::ObjectRef& panel : miniAd) panel->set_active(false);
    // at() throws on an empty list or a currentSlide outside it.
    miniAd.at(currentSlide)->set_active(true);
}

void SlideShow::on_gui() {
    // Counted once per GUI pass, so the panels change about twice as fast as changeTime says.
    if (changeTime < timeSinceLastSlide) {
        timeSinceLastSlide = 0.0f;
        for (engine::ObjectRef& panel : miniAd) panel->set_active(false);
        // Wraps after the last panel: with five, slide 4 is followed by 0.
        currentSlide = currentSlide + 1 >= static_cast<int>(miniAd.size()) ? 0 : currentSlide + 1;
        miniAd.at(currentSlide)->set_active(true);
    }
    timeSinceLastSlide += engine::delta_time();
}

void SlideShow::HideMiniAd() {
    MiniAdPanel->set_active(false);
}

void SlideShow::describe(engine::TypeBuilder<SlideShow>& t) {
    t.field("miniAd", &SlideShow::miniAd);
    t.field("changeTime", &SlideShow::changeTime);
    t.field("currentSlide", &SlideShow::currentSlide);
    t.field("timeSinceLastSlide", &SlideShow::timeSinceLastSlide);
    t.field("MiniAdPanel", &SlideShow::MiniAdPanel);
    t.op("HideMiniAd", &SlideShow::HideMiniAd);
}

ENGINE_REGISTER_COMPONENT(SlideShow)

}  // namespace WexAdSdk
