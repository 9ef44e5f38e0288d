# comment
scene 0
step 10
run 0.5
set @Thing.field "a \"quoted\" value"
store set-int Key 42
store set-string Key "two words"
expect store get-int Key >= 41
expect log "Some text"
call Path/To:Class.Op 3
press Canvas/Play
timescale
tree #Tag
quit
