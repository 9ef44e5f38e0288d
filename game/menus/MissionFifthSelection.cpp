/*
 * Holds the constants its LevelPage base is built with, including the names Enemies1 to Enemies4.
 */
#include "game/menus/MissionFifthSelection.hpp"

#include "game/gameplay/game_registry.hpp"

const LevelPageNames MissionFifthSelection::kNames{
    keys::enemy1,
    "Open enemy1 Level: ",
    keys::enemy1,
    {"Enemies1", "Enemies2", "Enemies3", "Enemies4"}};

ENGINE_REGISTER_COMPONENT(MissionFifthSelection)
