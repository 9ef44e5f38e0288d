/*
 * Sums frame timings and counts over a run and prints them as per-frame means. Four adders each
 * keep a frame counter of their own, so a caller may feed wall times on every frame and processor,
 * GPU or triangle figures on fewer, and each mean still divides by the right number. report()
 * changes none of the sums and leaves out the optional sections that got no frames.
 */
#include "frontend/frame_stats.hpp"

#include <iomanip>
#include <ostream>

namespace frontend {

void FrameStats::add(double total, double update, double render, double ui) {
    ++frames_;
    total_ += total;
    update_ += update;
    render_ += render;
    ui_ += ui;
}

void FrameStats::add_cpu(double process, double own_thread) {
    ++cpu_frames_;
    cpu_ += process;
    cpu_own_ += own_thread;
}

void FrameStats::add_passes(const PassTimes& t, int draw_calls, long triangles) {
    ++pass_frames_;
    passes_.shadows += t.shadows;
    passes_.terrain += t.terrain;
    passes_.vegetation += t.vegetation;
    passes_.grass += t.grass;
    passes_.characters += t.characters;
    passes_.sky += t.sky;
    passes_.effects += t.effects;
    passes_.post += t.post;
    draws_ += draw_calls;
    triangles_ += triangles;
}

void FrameStats::add_pass_triangles(const PassTriangles& t) {
    ++triangle_frames_;
    PassTriangles& a = pass_triangles_;
    a.shadows += t.shadows;
    a.terrain += t.terrain;
    a.vegetation += t.vegetation;
    a.grass += t.grass;
    a.characters += t.characters;
    a.sky += t.sky;
    a.effects += t.effects;
    a.post += t.post;
}

double FrameStats::fps() const {
    // The mean rate over the whole time, not a mean of each frame's rate: 120 frames in 2.0 s give
    // 60. The test keeps a run with no time added from dividing by zero.
    return total_ > 0.0 ? frames_ / total_ : 0.0;
}

void FrameStats::report(std::ostream& out, int width, int height) const {
    // A part's percentage of the summed frame time: 0.5 s out of 2.0 s prints as 25.0.
    auto share = [&](double part) { return total_ > 0.0 ? 100.0 * part / total_ : 0.0; };
    // What the three timed parts leave over; rounding can take it just below zero, so it is
    // clamped to 0 when printed.
    const double other = total_ - update_ - render_ - ui_;
    out << std::fixed << std::setprecision(1) << "bench: " << frames_ << " frames at " << width
        << "x" << height << ", " << fps() << " FPS, " << (frames_ ? 1000.0 * total_ / frames_ : 0.0)
        << " ms a frame\n"
        << "bench: update " << share(update_) << "%, render " << share(render_) << "%, ui "
        << share(ui_) << "%, other " << share(other > 0.0 ? other : 0.0) << "%\n";
    if (cpu_frames_ > 0)
        out << "bench: processor " << 1000.0 * cpu_ / cpu_frames_
            << " ms a frame over all threads, " << 1000.0 * cpu_own_ / cpu_frames_
            << " ms of it on the game's thread\n";
    // The triangles of each pass come after this return, so they are printed only if add_passes()
    // was called too.
    if (pass_frames_ == 0) return;
    const double n = pass_frames_;
    out << std::setprecision(2) << "bench: gpu ms a frame: shadows " << passes_.shadows / n
        << ", terrain " << passes_.terrain / n << ", vegetation " << passes_.vegetation / n
        << ", grass " << passes_.grass / n << ", characters " << passes_.characters / n << ", sky "
        << passes_.sky / n << ", effects " << passes_.effects / n << ", post " << passes_.post / n
        << "\n"
        << std::setprecision(1) << "bench: " << static_cast<double>(draws_) / n
        << " draw calls a frame, " << std::setprecision(0) << static_cast<double>(triangles_) / n
        << " triangles\n";
    if (triangle_frames_ == 0) return;
    const PassTriangles& t = pass_triangles_;
    // Divides by the triangle counter, not by n, since the two adders may have run on different
    // numbers of frames.
    const auto mean = [k = static_cast<double>(triangle_frames_)](long v) {
        return static_cast<double>(v) / k;
    };
    out << "bench: triangles a frame: shadows " << mean(t.shadows) << ", terrain "
        << mean(t.terrain) << ", vegetation " << mean(t.vegetation) << ", grass " << mean(t.grass)
        << ", characters " << mean(t.characters) << ", sky " << mean(t.sky) << ", effects "
        << mean(t.effects) << ", post " << mean(t.post) << "\n";
}

}  // namespace frontend
