# A hunt on level 0, played to be heard: the meadow's ambience alone, one shot at a deer (the
# report, its impact, the echo off the far ridges, the herd's alarm and its flight), then the
# old stag taken by the bullet camera (its impact heard where the bullet lands).
scene Main_Menu
step 20
scene Game_Play
step 360
press UI/Play
step 1
press UI/Instruction/Ok
run 4
aim Groups/G0/Deer1
fire
run 5
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
run 6
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 6
aim Groups/G0/OldStag
zoom
run 1
fire
run 8
quit
