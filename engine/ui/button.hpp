#pragma once
// Buttons live with the other screen elements.
#include "engine/ui/ui.hpp"
