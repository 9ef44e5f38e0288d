/*
 * Reads and writes 16-bit PCM WAV files as float samples and measures how loud they are. The level
 * functions turn a time range into sample indexes through one helper, then convert power to
 * decibels with a floor of -120. The band filter returns a filtered copy, which can go back into
 * the same level functions to measure one range of frequencies. File failures come back as false
 * with a reason in why.
 */
#include "engine/audio/sound_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.hpp"

namespace engine {

namespace {

// Builds the little-endian value byte by byte, so host byte order and alignment do not matter. The
// top byte is widened to unsigned first, because shifting it as an int could reach the sign bit.
std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Takes power, not amplitude, hence the factor 10: amplitude 0.5 is power 0.25, about -6 dB. The
// threshold 1e-12 is itself -120 dB, so the floor joins without a jump and log10 never sees zero.
float to_db(double power) {
    return power > 1e-12 ? static_cast<float>(10.0 * std::log10(power)) : -120.0f;
}

// Gives a half-open index range limited to the samples there are. A negative time counts as 0, and
// a reversed range comes out empty instead of negative.
std::pair<std::size_t, std::size_t> span(const SoundSamples& s, float from, float to) {
    const auto at = [&](float t) {
        return std::min(s.samples.size(),
                        static_cast<std::size_t>(std::max(0.0f, t) * static_cast<float>(s.rate)));
    };
    return {at(from), std::max(at(from), at(to))};
}

}  // namespace

bool read_wav(const std::string& path, SoundSamples& out, std::string& why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        why = "cannot read " + path;
        return false;
    }
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)),
                                       std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
        std::string(d.begin() + 8, d.begin() + 12) != "WAVE") {
        why = path + " is not a WAV file";
        return false;
    }
    int channels = 0, bits = 0;
    // Walks the chunks, each an 8-byte header (id, size) and a body, passing over ids it does not
    // know.
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::string id(d.begin() + static_cast<long>(at),
                             d.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = u32(&d[at + 4]);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file holds ends the walk, so a cut-off data
        // chunk is reported as having no sound data.
        if (body + size > d.size()) break;
        if (id == "fmt " && size >= 16) {
            if (u16(&d[body]) != 1) {
                why = path + " is not PCM";
                return false;
            }
            channels = u16(&d[body + 2]);
            out.rate = static_cast<int>(u32(&d[body + 4]));
            bits = u16(&d[body + 14]);
        } else if (id == "data") {
            // Both values start at 0, so a data chunk that comes before any format chunk is
            // refused here as well.
            if (bits != 16 || (channels != 1 && channels != 2)) {
                why = path + " is not 16-bit mono or stereo";
                return false;
            }
            // Each frame holds two bytes per channel, so 4000 bytes of stereo make 1000 frames;
            // leftover bytes are dropped.
            const std::size_t frames = size / (2u * static_cast<unsigned>(channels));
            out.samples.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<float>(
                               static_cast<std::int16_t>(u16(&d[body + (i * channels + c) * 2]))) /
                           32768.0f;
                out.samples[i] = sum / static_cast<float>(channels);
            }
            return true;
        }
        // RIFF pads odd-sized chunks with a byte that their size leaves out: a size of 5 moves on
        // by 6.
        at = body + size + (size & 1u);
    }
    why = path + " has no sound data";
    return false;
}

bool write_wav(const std::string& path, const SoundSamples& in, std::string& why) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xffu));
    };
    const auto data = static_cast<std::uint32_t>(in.samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put(36 + data, 4);
    f.write("WAVEfmt ", 8);
    // The 16 bytes of format that follow are PCM tag, channel count, sample rate, bytes per
    // second, bytes per frame and bits per sample.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(in.rate), 4);
    put(static_cast<std::uint32_t>(in.rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    f.write("data", 4);
    put(data, 4);
    // Clamping comes first so that loud samples flatten instead of wrapping round. Writing scales
    // by 32767 but read_wav divides by 32768, so 1.0 reads back as about 0.99997.
    for (float s : in.samples)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))),
            2);
    if (!f) why = "cannot write " + path;
    return static_cast<bool>(f);
}

float rms_db(const SoundSamples& s, float from, float to) {
    const auto [a, b] = span(s, from, to);
    if (b <= a) return -120.0f;
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(s.samples[i]) * s.samples[i];
    return to_db(sum / static_cast<double>(b - a));
}

float peak_db(const SoundSamples& s, float from, float to) {
    const auto [a, b] = span(s, from, to);
    float top = 0.0f;
    for (std::size_t i = a; i < b; ++i) top = std::max(top, std::fabs(s.samples[i]));
    // Squared because to_db expects power; a peak of 0.5 gives about -6 dB.
    return to_db(static_cast<double>(top) * top);
}

SoundSamples band(const SoundSamples& s, float lo, float hi) {
    SoundSamples out{s.rate, s.samples};
    const auto rate = static_cast<float>(s.rate);
    synth::Biquad h1, h2, l1, l2;
    // Each side uses two filters in series for a steeper cut. A side left open has its filters
    // unset, and the loop below tests the same condition so that they are not run.
    if (lo > 0.0f) {
        h1.set(synth::Biquad::Kind::High, lo, 0.707f, rate);
        h2.set(synth::Biquad::Kind::High, lo, 0.707f, rate);
    }
    if (hi > 0.0f) {
        l1.set(synth::Biquad::Kind::Low, hi, 0.707f, rate);
        l2.set(synth::Biquad::Kind::Low, hi, 0.707f, rate);
    }
    // The filters carry state from one sample to the next, so the samples must pass through in
    // order.
    for (float& x : out.samples) {
        if (lo > 0.0f) x = h2.run(h1.run(x));
        if (hi > 0.0f) x = l2.run(l1.run(x));
    }
    return out;
}

std::vector<float> envelope_db(const SoundSamples& s, float window) {
    std::vector<float> out;
    // A window of zero would never advance t and the loop would not end; the negated test catches
    // NaN too.
    if (!(window > 0.0f)) return out;
    // The last window may be cut short and is averaged over the samples it has: 1 s in windows of
    // 0.3 gives four values, the last covering about 0.1 s.
    for (float t = 0.0f; t < s.seconds(); t += window) out.push_back(rms_db(s, t, t + window));
    return out;
}

}  // namespace engine
