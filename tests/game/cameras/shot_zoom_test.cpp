// The scope toggle.
#include <gtest/gtest.h>

#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "tests/support/game_fixture.hpp"

namespace shot_tests {

// Checks that Zoom_Active swaps the rifle for the scope overlay on one call and swaps them back on
// the next, keeping IsZoomed in step with what is shown.
class Zoom : public testing_support::GameFixture {};

TEST_F(Zoom, TogglesOverlayAndRifleAndNothingElse) {
    engine::Object& overlay = make_object("Scope");
    overlay.set_active(false);
    engine::Object& rifle = make_object("Rifle");
    auto* z = make_object("Zoom").add_component<RX19_Gun_ZoomIn>();
    z->ZoomImage = overlay.ref();
    z->Gun = rifle.ref();
    // Half speed differs from the normal 1, so a toggle that reset the clock would fail the last
    // check.
    engine::set_time_scale(0.5f);
    z->Zoom_Active();
    EXPECT_TRUE(z->IsZoomed);
    EXPECT_TRUE(overlay.active_self());
    EXPECT_FALSE(rifle.active_self());
    z->Zoom_Active();
    EXPECT_FALSE(z->IsZoomed);
    EXPECT_FALSE(overlay.active_self()) << "twice: back to the rifle, the overlay hidden";
    EXPECT_TRUE(rifle.active_self());
    EXPECT_FLOAT_EQ(engine::time_scale(), 0.5f);
}

}  // namespace shot_tests
