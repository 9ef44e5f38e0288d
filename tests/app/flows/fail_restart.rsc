# Level 0 lost and played again. Falling before the first objective is done reloads the level;
# falling later on level 0 lets the hunter get up and go on where he was.
scene Game_Play
run 6
press UI/Play
hit Player 100000
expect get Player:RUVKane_CharacterHealth.Health <= 0
run 3.2
expect log Level Failed here Called in game manager
expect active UI/Dialogs/Failed == true
expect get UI/Dialogs/Failed/Box/Reason:Text.text == You were killed.
expect get UI:RX19_Game_Controller.State == Paused
expect timescale == 0
press UI/Dialogs/Failed/Continue
step 2
expect log Test Levels
expect active UI/Dialogs/Failed == false
expect get @KTOne_ObjectiveHandler.Progress == 0

# The second try: the herd falls, then the hunter does.
run 6
press UI/Play
expect get Player:RUVKane_CharacterHealth.Health == 1000
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
run 6
expect get @KTOne_ObjectiveHandler.Progress == 1
hit Player 100000
run 11
expect active UI/Dialogs/Failed == true
press UI/Dialogs/Failed/Continue
expect log here
step
expect active UI/Dialogs/Failed == false
expect timescale == 1
expect get UI:RX19_Game_Controller.State == Start
expect get Player:RUVKane_CharacterHealth.Health == 1000
expect get @KTOne_ObjectiveHandler.Progress == 1
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 6
hit Groups/G0/OldStag 1000
run 6
expect active UI/Dialogs/Success == true

# Restart from the success dialog plays the same level again.
press UI/Dialogs/Success/Restart
step 2
expect get UI:RX19_Game_Controller.CurrentLevel == 0
expect active UI/Dialogs/Success == false

# The herd gets away after a shot that did not kill: the failure says so.
run 6
press UI/Play
hit Groups/G0/Deer1 10
run 25
expect active UI/Dialogs/Failed == true
expect get UI/Dialogs/Failed/Box/Reason:Text.text == A deer reached the woods: the herd got away.
quit
