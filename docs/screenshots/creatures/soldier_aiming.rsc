# Level 1: a guard, hurt by a shot, shoulders his rifle at the hunter.
scene Main_Menu
step 20
set GlobalScripts.CurrLevelIndex 1
scene Game_Play
run 14
press UI/Play
step 2
press UI/Instruction/Ok
run 0.5
hit Groups/G1/Guard1 1
run 1
aim Groups/G1/Guard1/Marker
zoom
run 1
screenshot @OUT@/soldier_aiming.png
quit
