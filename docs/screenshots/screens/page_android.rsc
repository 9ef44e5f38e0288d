# The touch platform's controls: a level page and the HUD with the fire and zoom buttons
# (docs/screenshots/make.sh runs it with --platform android).
scene Startup
run 30
scene Truck1
step 5
call AdPlatform.close_interstitial
screenshot @OUT@/level_page_android@SIZE@.png
scene Game_Play
run 14
press UI/Play
step 2
press UI/Instruction/Ok
run 1
call AdPlatform.close_interstitial
screenshot @OUT@/hud_android@SIZE@.png
quit
