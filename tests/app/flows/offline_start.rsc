# Without a network the start-up screen leaves at once: no dialog, no native ad.
scene 0
step 2
expect get @permissionDialogue.sceneName == init
press Canvas/Dialog/ConsentButtons/Decline
expect store get-int result_gdpr == 0
expect get Canvas/Dialog/PrivacyText:Text.text == "Ad Networks won't collect your data through this app for personalized advertising. If you consent yo Ad Networks personalizing your advertising experience in a different app, we will still collect your data through that app."
press Canvas/Dialog/Continue
step 2
press Canvas/Continue
step 2
expect get @RX19_Main_Menu.enabled == true
# A second visit to the consent scene leaves for "init" at once.
scene Consent
step 2
expect get @GCMainMenu.enabled == true
quit
