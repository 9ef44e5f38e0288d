# Level 0: a deer killed by a shot falls as the ragdoll of its skeleton and lies where it fell.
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
run 0.5
hit Groups/G0/Deer2 1000
run 4
aim Groups/G0/Deer2/Spine
screenshot @OUT@/ragdoll.png
quit
