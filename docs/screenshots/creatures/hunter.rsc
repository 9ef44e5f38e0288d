# Level 5: the hunter with his rifle at the roadside, seen by the follow camera as the level
# starts, then walking up the road.
store set-int Instruction 1
set GlobalScripts.CurrLevelIndex 5
scene Game_Play
run 24
press UI/Play
run 1
screenshot @OUT@/hunter.png
quit
