#pragma once
// The ad layer's process-wide state (identifiers, the read configuration, placements, the
// start-up component's keys, the cross-promotion slots, the game's settings) as a fresh process
// has it. For tests, which run many games in one process.

/// Puts every static holder of the ad layer back to its start value.
void reset_ad_statics();
