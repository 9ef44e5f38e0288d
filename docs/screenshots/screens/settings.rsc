# The settings screen from the main menu's settings panel, on each of its pages; on the first,
# the arrow keys have taken the focus to the first row. docs/screenshots/make.sh runs it.
scene Main_Menu
step 5
press Canvas/Main/Settings
step 2
press Canvas/Settings/Box/More
step 2
key "Down Arrow"
key "Down Arrow"
screenshot @OUT@/settings_screen@SIZE@.png
press Canvas/Options/Box/Tabs/Keys
step 2
screenshot @OUT@/settings_keys@SIZE@.png
press Canvas/Options/Box/Tabs/Display
step 2
screenshot @OUT@/settings_display@SIZE@.png
press Canvas/Options/Box/Tabs/Sound
step 2
screenshot @OUT@/settings_sound@SIZE@.png
quit
