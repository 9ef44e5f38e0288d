#pragma once
// Steps the menu screens share.
#include <string>

/// The menus' click: plays the audio source of the active object named "ButtonClickSound";
/// throws engine::MissingReference when there is none, so the rest of the operation stops.
void menu_click();

/// AdPlacements::showAd with the unit field `unit` (e.g. &AdPlacements::_interstitialOnGpEndId),
/// read after the placements have taken their snapshot of the units, never before.
void show_ad_unit(const std::string* unit);
