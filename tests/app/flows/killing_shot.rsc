# The killing shot: the last target of a kill objective, at 20 health or less, is taken with
# the rifle; the bullet camera follows the bullet in slow motion and the kill lands on impact.
scene Game_Play
run 6
press UI/Play
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
run 6
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 6
# The targets carry 20 health as shipped: the last one always falls to the bullet camera.
expect get Groups/G0/OldStag:RUVKane_CharacterHealth.Health == 20
aim Groups/G0/OldStag
press UI/Mobile/Controls/Fire
expect log Onhittt
expect timescale == 0.1
expect active Player/Bulletcam == true
expect active PlayerCam == false
expect active MainCamera == true
expect get @KTOne_ObjectiveHandler.Enemies == 1
# The flight across the meadow takes 2 to 3 s of real time.
run 2
expect active Player/Bulletcam/Bullet == true
run 2
expect log Hittt buttle To Bottle
expect get @KTOne_ObjectiveHandler.LevelCompleted == true
expect get @KTOne_ObjectiveHandler.Enemies == 0
run 6
expect active UI/Dialogs/Success == true

# After a kill objective that is not the level's last, play goes on from the main camera.
set GlobalScripts.CurrLevelIndex 3
scene Game_Play
run 8
press UI/Play
hit Groups/G3/Poacher1 1000
aim Groups/G3/Poacher2
press UI/Mobile/Controls/Fire
expect active Player/Bulletcam == true
# The flight, then the view stays on the poacher for 1.5 s while he falls.
run 5
expect log Objevtive Complete Kill
expect active Player/Bulletcam == false
expect active PlayerCam == true
expect get @KTOne_ObjectiveHandler.Progress == 1
run 6
expect active Groups/G3/Cache == true
quit
