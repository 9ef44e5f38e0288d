# Level 5: the valley road's traffic through the scope, wheels turning as the cars drive.
store set-int Instruction 1
set GlobalScripts.CurrLevelIndex 5
scene Game_Play
run 24
press UI/Play
run 3
aim Groups/G5/Traffic1
zoom
run 1
aim Groups/G5/Traffic1
step 1
screenshot @OUT@/vehicles.png
quit
