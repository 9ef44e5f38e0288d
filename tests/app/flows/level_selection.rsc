# The level selection: on a fresh store only level 0 is open; choosing it starts the gameplay
# scene on that level; winning it opens level 1, which the selection then starts.
scene Main_Menu
press Canvas/Main/Play
expect active Canvas/Selection == true
expect active Canvas/Selection/BackMain == true
press Canvas/Selection/Missions/M0
expect active Canvas/Selection/Levels0 == true
expect active Canvas/Selection/Levels0/L0/Lock == false
expect get Canvas/Selection/Levels0/L0:Button.interactable == true
expect active Canvas/Selection/Levels0/L1/Lock == true
expect get Canvas/Selection/Levels0/L1:Button.interactable == false
expect get Canvas/Selection/Levels2/L14:Button.interactable == false
expect get @RX19_Mission_Selection.UnlockedLevels == 0
# No level won yet: no mark. The heading names the open mission; a press on a locked tile is
# taken by its lock, which says what opens the level and leaves the screen as it is.
expect active Canvas/Selection/Levels0/L0/Won == false
step
expect get Canvas/Selection/Heading:Text.text == "MISSION 1"
press Canvas/Selection/Levels0/L1/Lock
expect active Canvas/Selection/Notice == true
expect get Canvas/Selection/Notice:Text.text == "Level 2 is locked: win level 1 to open it."
press Canvas/Selection/Levels0/L4/Lock
expect get Canvas/Selection/Notice:Text.text == "Level 5 is locked: win the levels before it first."
expect active Canvas/Selection/Levels0 == true
expect get GlobalScripts.CurrLevelIndex == 0
run 3
expect active Canvas/Selection/Notice == false
# Back to the missions, back to the main panel and in again: every mission can be opened.
press Canvas/Selection/BackMissions
expect active Canvas/Selection/Levels0 == false
expect active Canvas/Selection/Missions/M1 == true
expect active Canvas/Selection/BackMain == true
expect active Canvas/Selection/BackMissions == false
step
expect get Canvas/Selection/Heading:Text.text == "CHOOSE A MISSION"
press Canvas/Selection/BackMain
press Canvas/Main/Play
expect active Canvas/Selection/Missions/M1 == true
expect active Canvas/Selection/Levels0 == false
press Canvas/Selection/Missions/M1
expect active Canvas/Selection/Levels1 == true
expect active Canvas/Selection/Missions/M0 == false
press Canvas/Selection/BackMissions
press Canvas/Selection/Missions/M0
expect active Canvas/Selection/Levels1 == false
press Canvas/Selection/Levels0/L0
expect active Canvas/Loading == true
step
expect log SB Level
# No configuration has switched the loading delay on: the level loads at once.
step 2
expect get GlobalScripts.CurrLevelIndex == 0
expect get UI:RX19_Game_Controller.CurrentLevel == 0
run 6
press UI/Play
hit Groups/G0/Deer1 1000
hit Groups/G0/Deer2 1000
hit Groups/G0/Deer3 1000
run 6
hit Groups/G0/Stag1 1000
hit Groups/G0/Stag2 1000
run 6
hit Groups/G0/OldStag 1000
run 6
press UI/Dialogs/Success/Main
step 2
press Canvas/Main/Play
press Canvas/Selection/Missions/M0
expect store get-int Unlocked == 1
expect get @RX19_Mission_Selection.UnlockedLevels == 1
expect get Canvas/Selection/Levels0/L0:Button.interactable == true
expect get Canvas/Selection/Levels0/L1:Button.interactable == true
expect active Canvas/Selection/Levels0/L1/Lock == false
expect get Canvas/Selection/Levels0/L2:Button.interactable == false
# Level 1 won: its tile is marked, the open level 2 is not.
expect active Canvas/Selection/Levels0/L0/Won == true
expect active Canvas/Selection/Levels0/L1/Won == false
press Canvas/Selection/Levels0/L1
step 3
expect get UI:RX19_Game_Controller.CurrentLevel == 1
run 8
press UI/Play
expect active Groups/G1 == true
expect active Groups/G0 == false
press UI/Mobile/Pause
press UI/Dialogs/Paused/Main
step 2
press Canvas/Main/Play

# A level page: only its first challenge is open; it plays (a truck hit through the scope
# blows up and is gone), and its way back leads to the intro screen.
step
expect get Canvas/Selection/Pages/Trucks/B1:Button.interactable == true
expect get Canvas/Selection/Pages/Trucks/B2:Button.interactable == false
expect active Canvas/Selection/Pages/Trucks/B1/Lock == false
press Canvas/Selection/Pages/Trucks/B1
step 2
expect log Open Truck1 Level: 1
expect get Challenge:MissionTwoSelection.levelOpen == 1
expect active Challenge/Targets/Target1/Body == true
aim Challenge/Targets/Target1/Body
zoom
step 30
fire
step 2
expect active Challenge/Targets/Target1/Body == false
expect log explode
expect active Challenge/Targets/Target2/Body == true
press Banner/Back
step 2
expect get @GCMainMenu.enabled == true
quit
