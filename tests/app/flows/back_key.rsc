# The back key in level 0 (Escape in the window, the device back key): it pauses the level in
# play and at its Play control and resumes it, and over the time-up dialog it does nothing. The
# scope works in play, and neither the scope nor the trigger works under a dialog.
scene Game_Play
run 6
# At the Play control, once the intro has flown over, it pauses too, and resuming goes back to
# the wait: Play again, the controls and the clock still waiting for it.
expect active UI/Play == true
back
step
expect active UI/Dialogs/Paused == true
expect active UI/Play == false
back
step
expect active UI/Dialogs/Paused == false
expect active UI/Play == true
expect active UI/Mobile/Pause == false
expect get UI:RX19_Game_Controller.State == Start
press UI/Play
press UI/Instruction/Ok
step 2
back
step
expect active UI/Dialogs/Paused == true
expect timescale == 0
expect get UI:RX19_Game_Controller.State == Paused
back
step
expect active UI/Dialogs/Paused == false
expect timescale == 1
expect get UI:RX19_Game_Controller.State == Start
zoom
expect get @RX19_Gun_ZoomIn.IsZoomed == true
step
expect get PlayerCam:ThirdPersonCamera.ISSZooom == true
zoom
expect get @RX19_Gun_ZoomIn.IsZoomed == false
set UI:TimeController.timeToCompleteLevel 0.5
run 1
expect active UI/Dialogs/TimeUp == true
back
step 2
expect active UI/Dialogs/Paused == false
expect active UI/Dialogs/TimeUp == true
expect timescale == 0
zoom
expect get @RX19_Gun_ZoomIn.IsZoomed == false
expect active UI/ZoomImage == false
fire
quit
