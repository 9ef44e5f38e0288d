# Pause in the middle of level 0: everything stands still, the clock too; resume goes on.
scene Game_Play
run 6
press UI/Play
run 2
press UI/Mobile/Pause
expect active UI/Dialogs/Paused == true
expect timescale == 0
expect get UI:RX19_Game_Controller.State == Paused
expect active UI/Mobile/Controls == false
expect active UI/Mobile/Pause == false
get UI/Mobile/HUD/Clock:Text.text
run 2
expect active UI/Dialogs/Paused == true
press UI/Dialogs/Paused/Resume
expect active UI/Dialogs/Paused == false
expect timescale == 1
expect get UI:RX19_Game_Controller.State == Start
expect active UI/Mobile/Controls == true
expect active UI/Mobile/Pause == true
expect get @TimeController.isGamePaused == false
# The clock counts on after the pause: the level still runs out in time.
run 60
expect active UI/Dialogs/TimeUp == true
expect timescale == 0
press UI/Dialogs/TimeUp/Main
step 2
expect get @RX19_Main_Menu.enabled == true
quit
