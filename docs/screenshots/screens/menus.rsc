# Every menu screen, from the first start: the start-up with its ads, the consent question,
# the title screen, the main menu and its panels, the level selection and a level page.
# docs/screenshots/make.sh runs it; @OUT@ is the folder the pictures go to, @SIZE@ the
# window size they are named after. An interstitial that a step brings up is closed before each
# picture, as a player closes it.
scene Startup
run 1.5
screenshot @OUT@/startup@SIZE@.png
run 30
expect active Canvas/Dialog == true
call AdPlatform.close_interstitial
screenshot @OUT@/consent@SIZE@.png
press Canvas/Dialog/ConsentButtons/Decline
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/consent_declined@SIZE@.png
press Canvas/Dialog/Continue
step 5
call AdPlatform.close_interstitial
screenshot @OUT@/title@SIZE@.png
press Canvas/Exit
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/title_leaving@SIZE@.png
press Canvas/ExitDialog/Box/No
press Canvas/PrivacyButton
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/title_privacy@SIZE@.png
press Canvas/PrivacyScroll/Box/PrivacyClose
press Canvas/Play
step 10
call AdPlatform.close_interstitial
screenshot @OUT@/main_menu@SIZE@.png
press Canvas/Main/Settings
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/settings@SIZE@.png
press Canvas/Settings/Box/Close
press Canvas/Main/ExitBtn
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/menu_leaving@SIZE@.png
press Canvas/Exit/No
press Canvas/Main/Play
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/missions@SIZE@.png
press Canvas/Selection/Missions/M0
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/levels@SIZE@.png
press Canvas/Selection/BackMissions
press Canvas/Selection/Pages/Trucks/B1
step 5
call AdPlatform.close_interstitial
screenshot @OUT@/level_page@SIZE@.png
press Banner/Back
step 5
press Canvas/Play
step 10
press Canvas/Main/NewGame
step 2
call AdPlatform.close_interstitial
screenshot @OUT@/loading@SIZE@.png
quit
