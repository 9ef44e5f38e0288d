# A walk through every console command on the demo scenes (content/scenes/demo_*.yaml).
# Run it with: ridgeline --headless --offline --script tests/app/scripts/demo.rsc
classes
expect get DemoCounters.Pokes == 0

scene Demo_Start
expect log Demo director created
tree
expect active Canvas/Banner == false
expect active #GameController == true
expect get @DemoDirector.Phase == Waiting

# The first frame starts the director: it greets, then warms up for a second.
step
expect log Hello from the demo
run 1
expect log Warm-up done
expect get @DemoDirector.Phase == Counting

# Three ticks, half a second apart, then the banner shows.
run 1.6
expect log Counting done
expect get Director:DemoDirector.Ticks == 3
expect get #GameController:DemoDirector.Phase == Done
expect active #Banner == true

# Fields read back in the form a scene file writes them.
get @DemoDirector.Offset
expect get @DemoDirector.Offset == [1, 2.5, -3]
expect get @DemoDirector.Marks == [1, 2, 3]
expect get @DemoDirector.Listener == Director
expect get @DemoDirector.Speed == 1.5
set @DemoDirector.Speed 0.1
expect get @DemoDirector.Speed == 0.1
expect get @DemoDirector.Speed < 1
set @DemoDirector.Banner null
expect get @DemoDirector.Banner == null
set @DemoDirector.Banner Canvas/Banner
expect get Canvas/Panel/Info:DemoListener.enabled == false

# Operations, a message and a button.
call @DemoDirector.ShowBanner false
expect active Canvas/Banner == false
call @DemoDirector.Say "two words"
expect log Say: two words
call DemoCounters.Reset
call @DemoDirector.Poke
expect log Poked by console (director)
expect get DemoCounters.Pokes == 1
press Canvas/Panel/Go
expect log Say: pressed

# The store.
store set-int DemoScore 42
store get-int DemoScore
expect store get-int DemoScore == 42
store set-string DemoName "Ridge Runner"
store get-string DemoName
expect store get-string DemoName == "Ridge Runner"

# Half speed: the move to Demo_Next, 1 s of game time after the counting, takes 2 s now.
call @DemoDirector.SetTimeScale 0.5
timescale
expect timescale == 0.5
run 1.5
expect get @DemoDirector.Phase == Done
run 1
# (expect log looks back only to the previous expect log: one check covers the move.)
expect log Arrived at Demo_Next
expect get @DemoArrival.Visits >= 1
expect store get-int DemoVisits >= 1

# Scenes by build index and by name.
scene 0
expect log Demo director created
expect get @DemoDirector.Ticks == 0
scene Demo_Next
step
expect log Arrived at Demo_Next
quit
