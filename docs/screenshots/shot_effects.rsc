# The shot on level 0, in the window: a shot from the shoulder into a rock (the muzzle flash,
# the tracer, the dust it throws up), then the old stag through the scope and the bullet
# camera's flight and impact. scripts/screenshots keeps these frames:
# screenshot 1045 shot_tracer.png
# screenshot 1062 impact_dust.png
# screenshot 1560 bullet_flight.png
# screenshot 1650 bullet_impact.png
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
step 60
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
step 300
aim Groups/G0/OldStag
zoom
step 60
fire
step 400
quit
