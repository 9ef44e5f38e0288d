# The services demo (content/scenes/demo_services.yaml): a contact, a trigger, a ray, a button,
# an HTTP GET inside a routine and an ad banner, each followed through its log line.
# @SERVER@ stands for the address of a local HTTP server that answers /doc at once, /slow after
# half a second, and nothing else; tests/app/services/services_demo_test.cpp fills it in and
# runs the script.
scene Demo_Services
expect get @TriggerReporter.Enters == 0
expect get @Fetcher.Busy == false

# The ad demo starts with the first frame; the platform is initialised on the next one, and the
# banner goes up at once.
step 2
expect log banner demo-banner: shown
call @AdDemo.HideBanner
expect log banner demo-banner: hidden
call @AdDemo.ShowBanner
expect log banner demo-banner: shown

# The ball drops from 6 units: into the gate (at 3) after about 0.7 s, out of it after about
# 0.87 s, onto the crate (top at 0.5) after about 1 s.
run 0.8
expect log trigger enter: Ball in Gate
expect get @TriggerReporter.Exits == 0
expect get @ContactReporter.Contacts == 0
run 0.15
expect log trigger exit: Ball from Gate
expect get @TriggerReporter.Stays > 1
expect get @ContactReporter.Contacts == 0
run 1
expect log contact: Ball with Crate
expect get @TriggerReporter.Enters == 1
expect get @TriggerReporter.Exits == 1
get @TriggerReporter.Stays

# The ray meets the near box, then, with that one switched off, the far one behind it.
call @RayProber.Probe
expect log probe: nearest is NearBox at 5.50
expect get @RayProber.LastHit == NearBox
set NearBox:BoxCollider.enabled false
call @RayProber.Probe
expect log probe: nearest is FarBox at 10.50

# The button calls its bound operation.
press Canvas/Ping
expect log button pressed (1)
expect get @ButtonTarget.Presses == 1

# A GET inside a routine: the frames go on while the server takes its time (/slow answers
# after half a second), and the routine waits.
set @Fetcher.Url @SERVER@/slow
call @Fetcher.Fetch
expect log fetching @SERVER@/slow
step 10
expect get @Fetcher.Busy == true
expect get @Fetcher.Completed == 0
# Headless frames run far faster than real time: wait-http gives the server real time (the
# frames stand still meanwhile), and the routine picks the answer up on the next frame.
wait-http 10
expect get @Fetcher.Completed == 0
step
expect log fetched 4 bytes
expect get @Fetcher.Busy == false

set @Fetcher.Url @SERVER@/doc
call @Fetcher.Fetch
wait-http 10
step
expect log fetched 15 bytes
expect get @Fetcher.Bytes == 15

# A page the server does not have: the routine reports the failure.
set @Fetcher.Url @SERVER@/missing
call @Fetcher.Fetch
wait-http 10
step
expect log fetch failed: HTTP 404
expect get @Fetcher.Completed == 3
expect get @Fetcher.Bytes == 15
quit
