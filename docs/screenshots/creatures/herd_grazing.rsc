# Level 0's herd through the scope, grazing its way across the meadow.
scene Main_Menu
step 20
scene Game_Play
run 14
press UI/Play
step 2
press UI/Instruction/Ok
run 1
aim Groups/G0/Deer2
zoom
run 1.5
screenshot @OUT@/herd_grazing.png
quit
