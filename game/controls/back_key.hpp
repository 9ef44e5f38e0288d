#pragma once
// The back key: Escape (which a device's back key also sends) or the gamepad's Back or B
// button, released. Every screen's back rule reads it here, so a keyboard, a pad and the
// console's `back` reach the same rule; the first handler in a frame that takes it keeps it.
// A full-screen ad lies over every screen: while one shows, the back key closes it and no
// screen below reads that release.

/// True in the frame the back key was let go.
bool back_key_released();
/// This frame's back-key release for the first caller that takes it; false for the others
/// (so a screen over a dialog closes without the dialog reading the same release).
bool take_back_key();

/// True while the ad platform shows an interstitial or a rewarded video over the screen.
bool full_screen_ad_up();
/// Closes the full-screen ad showing, if any (as its close control does).
void close_full_screen_ad();
