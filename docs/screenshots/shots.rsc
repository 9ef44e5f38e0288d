scene Main_Menu
step 20
scene Game_Play
step 360
press UI/Play
step 1
press UI/Instruction/Ok
step 30
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
step 360
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
step 360
aim Groups/G0/OldStag
zoom
step 60
press UI/Mobile/Controls/Fire
step 2
step 400
quit
