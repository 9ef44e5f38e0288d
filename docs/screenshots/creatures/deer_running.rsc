# A shot at one deer of level 0's herd (on Medium) sends the others running for the woods.
scene Main_Menu
step 20
scene Game_Play
run 14
press UI/Play
step 2
press UI/Instruction/Ok
run 1
hit Groups/G0/Deer1 1
run 0.6
aim Groups/G0/Deer1
zoom
run 0.4
aim Groups/G0/Deer1
step 1
screenshot @OUT@/deer_running.png
quit
