#pragma once
// Where the frames' time goes: the game's update, rendering the 3D view, and drawing the
// interface, summed over a run and printed as a small report.
#include <iosfwd>

#include "frontend/renderer.hpp"

namespace frontend {

class FrameStats {
  public:
    /// Adds one frame's times in seconds (total includes the other three and anything else).
    void add(double total, double update, double render, double ui);
    /// Adds one frame's processor time in seconds: of every thread of the process (a software
    /// GL's rasteriser threads included) and of the game's own thread. Under a shared, loaded
    /// machine these say what a frame costs better than its wall time.
    void add_cpu(double process, double own_thread);
    /// Adds one frame's GPU pass times (milliseconds), draw calls and triangles.
    void add_passes(const PassTimes& t, int draw_calls, long triangles = 0);
    /// Adds one frame's triangles pass by pass.
    void add_pass_triangles(const PassTriangles& t);
    int frames() const { return frames_; }
    /// Frames per second over the frames added (0 before any).
    double fps() const;
    /// Prints frames, FPS and the share of update, render and UI in the frame time, then the
    /// processor time a frame, the mean GPU time of each render pass, and the draw calls and
    /// triangles a frame (and the triangles of each pass).
    void report(std::ostream& out, int width, int height) const;

  private:
    int frames_ = 0;
    double total_ = 0.0, update_ = 0.0, render_ = 0.0, ui_ = 0.0;
    int pass_frames_ = 0;
    PassTimes passes_;
    long draws_ = 0;
    long triangles_ = 0;
    int triangle_frames_ = 0;
    PassTriangles pass_triangles_;
    int cpu_frames_ = 0;
    double cpu_ = 0.0, cpu_own_ = 0.0;
};

}  // namespace frontend
