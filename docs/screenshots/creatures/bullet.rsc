# Level 0: the old stag, last of the kill, through the scope; the killing shot's bullet in
# flight behind the bullet camera, then its impact. The bullet moves a distance per rendered
# frame, so its flight is counted in frames (at 0.05 s a frame).
scene Main_Menu
step 20
scene Game_Play
run 14
press UI/Play
step 2
press UI/Instruction/Ok
run 1
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
run 12
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 12
aim Groups/G0/OldStag
zoom
step 60
fire
step 95
expect active Player/Bulletcam/Bullet == true
screenshot @OUT@/bullet_flight.png
step 100
expect log Hittt buttle To Bottle
screenshot @OUT@/impact.png
quit
