#pragma once
// The game's process-wide state (the static holders of every subsystem, the shared instances,
// the pending killing shot, the seeded generator, the kit's extension points) as a fresh process
// has it. For tests, which run many games in one process.

/// Puts every static holder of the game back to its start value, the ad layer's included.
void reset_game_statics();
