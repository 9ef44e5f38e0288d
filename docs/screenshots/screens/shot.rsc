# The shot on level 0: a shot from the shoulder into a rock (the muzzle flash, the tracer, the
# dust it throws up), then the old stag through the scope and the bullet camera's flight and
# impact. docs/screenshots/make.sh runs it; @OUT@ and @SIZE@ as in menus.rsc. The bullet
# moves a distance per rendered frame, so its flight is counted in frames.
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
aim World/Scenery/S0/Rock1
step 270
fire
step 1
screenshot @OUT@/shot_tracer@SIZE@.png
step 18
screenshot @OUT@/impact_dust@SIZE@.png
step 40
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
step 300
aim Groups/G0/OldStag
zoom
step 60
fire
step 95
screenshot @OUT@/bullet_flight@SIZE@.png
expect active Player/Bulletcam/Bullet == true
step 100
expect log Hittt buttle To Bottle
screenshot @OUT@/bullet_impact@SIZE@.png
quit
