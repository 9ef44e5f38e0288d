/*
 * Holds the constants its LevelPage base is built with, including jet1 to jet4.
 */
#include "game/menus/MissionFourSelection.hpp"

#include "game/gameplay/game_registry.hpp"

const LevelPageNames MissionFourSelection::kNames{
    keys::jet1, "Open Truck1 Level: ", keys::Truck1, {"jet1", "jet2", "jet3", "jet4"}};

ENGINE_REGISTER_COMPONENT(MissionFourSelection)
