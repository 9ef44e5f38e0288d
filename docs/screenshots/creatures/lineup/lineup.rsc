# The line-up: the bodies close up, the machines close up, all of them through the scope from
# 300 m, then the runner crossing the meadow, the soldier who
# has seen the hunter, and two bodies standing on the ridge's slope.
scene Lineup
step 4
screenshot @OUT@/lineup_bodies.png
set Lineup/Bodies:Camera.enabled false
set Lineup/Machines:Camera.enabled true
step 2
screenshot @OUT@/lineup_machines.png
set Lineup/Machines:Camera.enabled false
set Lineup/Scope:Camera.enabled true
step 2
screenshot @OUT@/lineup_300m.png
set Lineup/Scope:Camera.enabled false
set Lineup/Side:Camera.enabled true
run 6
screenshot @OUT@/deer_galloping.png
run 1
set Lineup/Side:Camera.fov 14
step 1
screenshot @OUT@/soldier_aiming.png
set Lineup/Side:Camera.enabled false
set Lineup/Slope:Camera.enabled true
step 2
screenshot @OUT@/on_slope.png
quit
