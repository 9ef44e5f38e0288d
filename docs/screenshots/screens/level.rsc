# Level 0 from its intro to every dialog: the intro, Play, the instructions, the HUD, a
# message, the scope, and the pause, failure, time-up, success and rate dialogs. A dialog comes
# with an interstitial first: it is taken once, then closed before each picture, as a player
# closes it. docs/screenshots/make.sh runs it; @OUT@ and @SIZE@ as in menus.rsc.
scene Startup
run 30
scene Game_Play
run 2
screenshot @OUT@/intro@SIZE@.png
run 12
expect active UI/Play == true
screenshot @OUT@/play@SIZE@.png
press UI/Play
step 2
screenshot @OUT@/instructions@SIZE@.png
press UI/Instruction/Ok
run 1
screenshot @OUT@/hud@SIZE@.png
call Mission:KTOne_ObjectiveHandler.settextontext "Congratulations All prisoners are free Now"
run 0.5
screenshot @OUT@/message@SIZE@.png
zoom
run 1
screenshot @OUT@/scope@SIZE@.png
zoom
run 3.5
press UI/Mobile/Pause
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/paused@SIZE@.png
press UI/Dialogs/Paused/Settings
step 2
screenshot @OUT@/paused_settings@SIZE@.png
press UI/Dialogs/Options/Box/Back
press UI/Dialogs/Paused/Resume
call UI:RX19_Game_Controller.OnFail
step 2
screenshot @OUT@/interstitial@SIZE@.png
call AdPlatform.close_interstitial
screenshot @OUT@/failed@SIZE@.png
set GlobalScripts.CurrLevelIndex 0
scene Game_Play
run 14
press UI/Play
run 1
set UI:TimeController.timeToCompleteLevel 0.05
step 5
call AdPlatform.close_interstitial
expect active UI/Dialogs/TimeUp == true
screenshot @OUT@/time_up@SIZE@.png
set GlobalScripts.CurrLevelIndex 0
scene Game_Play
run 14
press UI/Play
run 1
call UI:RX19_Game_Controller.OnSuccess
step 2
call AdPlatform.close_interstitial
expect active UI/Dialogs/Success == true
screenshot @OUT@/success@SIZE@.png
set GlobalScripts.CurrLevelIndex 0
scene Game_Play
run 14
press UI/Play
run 1
call UI:RX19_Game_Controller.OnSuccessRate
step 2
call AdPlatform.close_interstitial
expect active UI/Dialogs/Rate == true
screenshot @OUT@/rate@SIZE@.png
quit
