// ridgeline-sound: makes a sound from its recipe, and reports the loudness of a sound over
// time in three bands, so that a sound's shape can be checked without listening to it.
//
//   ridgeline-sound render NAME [-o FILE.wav] [--content DIR] [--window S]
//   ridgeline-sound report FILE.wav [--window S] [--from S] [--to S]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "engine/audio/audio.hpp"
#include "engine/audio/sound_analysis.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/runtime.hpp"

namespace {

// One line per window: the whole sound, then below 250 Hz, 250 Hz to 2 kHz, above 2 kHz.
void report(const engine::SoundSamples& s, float window, float from, float to) {
    // Each band is filtered once from the whole sound, and the loop then measures windows of the
    // results. The 0 given as the upper limit for the high band leaves it open at the top.
    const engine::SoundSamples low = engine::band(s, 0.0f, 250.0f);
    const engine::SoundSamples mid = engine::band(s, 250.0f, 2000.0f);
    const engine::SoundSamples high = engine::band(s, 2000.0f, 0.0f);
    // A `to` of 0 or one past the end becomes the length, so for a 1.2 s sound both 0 and 5 give
    // 1.2.
    if (to <= 0.0f || to > s.seconds()) to = s.seconds();
    std::printf("# %.3f s at %d Hz, peak %.1f dB, rms %.1f dB\n", static_cast<double>(s.seconds()),
                s.rate, static_cast<double>(engine::peak_db(s, 0.0f, s.seconds())),
                static_cast<double>(engine::rms_db(s, 0.0f, s.seconds())));
    std::printf("# time    peak    all     low     mid     high   (dB)\n");
    // The window must be above zero or `t` would not advance; main checks this. With from 0, to
    // 0.12 and window 0.05, lines start at 0, 0.05 and 0.10, and the last one measures up to 0.15,
    // past `to`. If `from` is not below `to`, only the headings are printed.
    for (float t = from; t < to; t += window) {
        const float e = t + window;
        std::printf("%7.3f %7.1f %7.1f %7.1f %7.1f %7.1f\n", static_cast<double>(t),
                    static_cast<double>(engine::peak_db(s, t, e)),
                    static_cast<double>(engine::rms_db(s, t, e)),
                    static_cast<double>(engine::rms_db(low, t, e)),
                    static_cast<double>(engine::rms_db(mid, t, e)),
                    static_cast<double>(engine::rms_db(high, t, e)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Makes and measures the game's sounds"};
    // Exactly one subcommand is required, so below, anything that is not render must be report.
    cli.require_subcommand(1);
    // Both subcommands write to the same `window`. Render has no --from or --to, so these stay 0
    // and its report covers the whole sound.
    float window = 0.05f, from = 0.0f, to = 0.0f;
    std::string name, out, content = RIDGELINE_SOURCE_CONTENT, file;
    auto* render = cli.add_subcommand("render", "Make a sound from content/sounds/NAME.yaml");
    render->add_option("name", name, "The recipe's name")->required();
    render->add_option("-o,--out", out, "Write it as a WAV file");
    render->add_option("--content", content, "The content folder")->capture_default_str();
    render->add_option("--window", window, "Seconds per report line")->capture_default_str();
    auto* rep = cli.add_subcommand("report", "Loudness of a WAV file over time, in three bands");
    rep->add_option("file", file, "A 16-bit PCM WAV file")->required();
    rep->add_option("--window", window, "Seconds per line")->capture_default_str();
    rep->add_option("--from", from, "First second");
    rep->add_option("--to", to, "Last second (0: the end)");
    // On a bad command line or --help this macro returns from main with CLI11's exit code.
    CLI11_PARSE(cli, argc, argv);
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(window > 0.0f)) {
        std::cerr << "error: --window must be positive\n";
        return 2;
    }
    engine::SoundSamples s;
    std::string why;
    if (render->parsed()) {
        try {
            // Set before the load, so that the recipe is looked up under the chosen folder.
            engine::runtime().set_content_dir(content);
            const engine::AudioClipRef clip = engine::load_audio_clip(name);
            s.rate = clip->sample_rate;
            s.samples = clip->samples();
            std::printf("# %s: bus %s, heard in full within %.1f m\n", name.c_str(),
                        engine::bus_name(clip->bus), static_cast<double>(clip->falloff.reference));
        } catch (const engine::ContentError& e) {
            std::cerr << "error: " << e.what() << "\n";
            return 2;
        }
        // Without -o nothing is written and the sound is only reported. A failed write exits with
        // 1, while a bad window or recipe exits with 2.
        if (!out.empty() && !engine::write_wav(out, s, why)) {
            std::cerr << "error: " << why << "\n";
            return 1;
        }
    } else if (!engine::read_wav(file, s, why)) {
        std::cerr << "error: " << why << "\n";
        return 1;
    }
    report(s, window, from, to);
    return 0;
}
