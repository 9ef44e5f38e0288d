# A first run as the README starts it: the loading screen (with the shipped configuration copy
# it configures the ads and moves on after the configured wait; without one the spinner turns
# until the 41 s fallback), the consent question, the intro screen, the menu, a new game,
# level 0 won, next, and the menu's continue into level 1.
scene 0
expect active Canvas/LoadingPanel/Spinner == true
run 43
expect get @permissionDialogue.sceneName == init

# Consent: accepted once, remembered.
press Canvas/Dialog/ConsentButtons/Accept
expect store get-int result_gdpr == 1
expect store get-int firstTime == 1
expect active Canvas/Dialog/ConsentButtons == false
press Canvas/Dialog/Continue
step 2
expect get @GCMainMenu.enabled == true

# The intro screen leads on to the menu.
press Canvas/Play
step 2
expect log Mode In Menu Medium
expect get GlobalScripts.CurrLevelIndex == 0

# New game: 10 s on the loading panel, then the gameplay scene.
press Canvas/Main/NewGame
expect active Canvas/Loading == true
run 10.5
expect log Test Levels
expect get UI:RX19_Game_Controller.CurrentLevel == 0

# The intro flies over the meadow, then the game waits for Play.
run 6
expect active UI/Play == true
expect timescale == 0
expect get @KTOne_ObjectiveHandler.Started == true
expect get @KTOne_ObjectiveHandler.Enemies == 3
expect active Groups/G0/Stag1 == false
press UI/Play
expect timescale == 1
expect get UI:TimeController.enabled == true
expect get UI:TimeController.timeToCompleteLevel == 60
expect active Groups/G0 == true
expect get UI/MissionText:Text.text != ""

# Three deer: the shots land as the player's gun delivers them.
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
expect get @KTOne_ObjectiveHandler.Enemies == 1
hit Groups/G0/Deer3 1000
expect log Objevtive Complete Kill
expect timescale == 0.3
# The screen fades out and in while the stags come out of the woods.
expect active UI/toFade == true
run 8
expect active UI/toFade == false
expect get @KTOne_ObjectiveHandler.Progress == 1
expect get @KTOne_ObjectiveHandler.Enemies == 2
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 6
expect active Groups/G0/Stag1 == false
hit Groups/G0/OldStag 1000
expect log Level Complete Kill
run 6
expect log Mission Successs
expect active UI/Dialogs/Success == true
expect get UI:RX19_Game_Controller.State == Paused
expect timescale == 0
step
expect get UI/Mobile/HUD/Kills:Text.text == 6/6

# Level 0 opened level 1; next goes through the menu, whose continue starts it.
expect store get-int Unlocked == 1
expect store get-int CurrentMission == 1
press UI/Dialogs/Success/Next
step 2
expect timescale == 1
expect get @RX19_Main_Menu.enabled == true
expect get GlobalScripts.CurrLevelIndex == 1
press Canvas/Main/Continue
run 10.5
expect get UI:RX19_Game_Controller.CurrentLevel == 1
expect get UI/MissionText:Text.text == "Poachers hold a prisoner at the outpost. Take out the guards, carry the prisoner to the jeep, blow up the tank through its fuel barrel and reach the final checkpoint."
run 8
press UI/Play
expect get UI:TimeController.timeToCompleteLevel == 70
expect active Groups/G1/Guard1 == true
expect get @KTOne_ObjectiveHandler.Enemies == 2
quit
