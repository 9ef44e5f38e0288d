#pragma once
// The game's side of the kit's extension points: the kill count and level failure of the death
// handling, the pause hold, the killing-shot rule and the respawn. They are installed when the
// program starts; tests that empty the kit's hooks install them again.

/// Fills in every kit extension point with the game's behaviour.
void install_kit_bindings();
