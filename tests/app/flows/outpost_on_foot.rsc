# Level 1 on foot: the guards, the prisoner carried to the jeep, the tank blown up through its
# fuel barrel, and the final checkpoint; the objective messages come up as the level goes on.
set GlobalScripts.CurrLevelIndex 1
scene Game_Play
run 9
press UI/Play
hit Groups/G1/Guard1 1000
hit Groups/G1/Guard2 1000
run 8
expect get @KTOne_ObjectiveHandler.Progress == 1
expect active Groups/G1/Prisoner == true
aim Groups/G1/Prisoner
move 0 1 13
run 44
expect log checkpoint
expect get @KTOne_ObjectiveHandler.Progress == 2
run 6
aim Groups/G1/Jeep
move 0 1 9
run 32
expect get @KTOne_ObjectiveHandler.Progress == 3
run 6
expect active Groups/G1/Tank == true
expect get UI/MessagePanel/Message:Text.text == " Now Shoot Barral to Destroy Tank "
aim Groups/G1/Tank/Barrel
fire
expect get @KTOne_ObjectiveHandler.Progress == 4
expect active Groups/G1/Tank == false
run 6
expect get UI/MessagePanel/Message:Text.text == " Go to the Final Check Point. "
aim Groups/G1/FinalCheckPoint
move 0 1 20
run 50
expect get @KTOne_ObjectiveHandler.LevelCompleted == true
run 6
expect active UI/Dialogs/Success == true
expect store get-int Unlocked == 1
quit
