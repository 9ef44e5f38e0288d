#include "app/replay/replay_file.hpp"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

// The text, one record a line ("TAG rest"):
//   ridgeline-replay 1          the format
//   version TEXT                the build's --version line
//   content HEX                 the content folder's digest
//   level N / difficulty NAME / seed N
//   clocks T R A S F            game time, real time, fixed-step remainder, time scale (exact
//                               hexadecimal floats) and the frame count
//   screen W H                  the interface's size in pixels
//   store i KEY N | store s KEY VALUE   the store at the start
//   static i NAME N | static s NAME VALUE   the game's process-wide state at the start
//   b COMMAND                   a command given before the next frame
//   f [DT]                      a frame of DT real seconds (none: as long as the one before)
//   i INPUT                     what the game read as input from this frame on
//   d COMMAND                   a click the frame's input step gave
//   s W H                       the interface's size from this frame on
//   left_scene 0|1
//   result RESULT TIME_LEFT SHOTS KILLS BULLET_CAMERA_KILLS
//   final i KEY N | final s KEY VALUE   the store at the end
//   end
// Keys, values and names are written with %XX for every byte outside [A-Za-z0-9._~/:+-].

namespace app {
namespace {

constexpr const char* kMagic = "ridgeline-replay 1";

std::string escape(const std::string& s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '~' || c == '/' ||
                           c == ':' || c == '+' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

bool read_exact(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

std::string store_line(const char* tag,
                       const std::pair<std::string, std::variant<int, std::string>>& e) {
    if (const int* i = std::get_if<int>(&e.second))
        return std::string(tag) + " i " + escape(e.first) + " " + std::to_string(*i);
    return std::string(tag) + " s " + escape(e.first) + " " +
           escape(std::get<std::string>(e.second));
}

bool read_store_line(std::istringstream& in, StoreEntries& into) {
    std::string kind, key, value;
    if (!(in >> kind >> key)) return false;
    in >> value;  // an empty string value writes nothing here
    const auto k = unescape(key);
    if (!k) return false;
    if (kind == "i") {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end) return false;
        into.emplace_back(*k, static_cast<int>(v));
        return true;
    }
    const auto v = unescape(value);
    if (kind != "s" || !v) return false;
    into.emplace_back(*k, *v);
    return true;
}

struct GzCloser {
    void operator()(gzFile_s* f) const {
        if (f) gzclose(f);
    }
};
using Gz = std::unique_ptr<gzFile_s, GzCloser>;

/// One line without its end, or nullopt at the end of the file.
std::optional<std::string> next_line(gzFile f) {
    std::string line;
    char buf[4096];
    while (gzgets(f, buf, sizeof buf)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return line;
        }
    }
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace

bool write_replay(const std::string& path, const Replay& r, std::string& why) {
    std::string text;
    auto line = [&](const std::string& l) {
        text += l;
        text += '\n';
    };
    line(kMagic);
    line("version " + escape(r.version));
    line("content " + escape(r.content));
    line("level " + std::to_string(r.level));
    line("difficulty " + escape(r.difficulty));
    line("seed " + std::to_string(r.seed));
    line("clocks " + exact(r.time) + " " + exact(r.real_time) + " " + exact(r.fixed_accumulator) +
         " " + exact(r.time_scale) + " " + std::to_string(r.frame));
    line("screen " + std::to_string(r.screen.first) + " " + std::to_string(r.screen.second));
    for (const auto& e : r.store) line(store_line("store", e));
    for (const auto& e : r.statics) line(store_line("static", e));
    float dt = -1.0f;
    std::string input;
    for (const ReplayFrame& f : r.frames) {
        for (const std::string& c : f.before) line("b " + c);
        line(f.dt == dt ? std::string("f") : "f " + exact(f.dt));
        dt = f.dt;
        if (f.input != input) line("i " + f.input);
        input = f.input;
        for (const std::string& c : f.during) line("d " + c);
        if (f.screen)
            line("s " + std::to_string(f.screen->first) + " " + std::to_string(f.screen->second));
    }
    line(std::string("left_scene ") + (r.left_scene ? "1" : "0"));
    line("result " + r.outcome.result + " " + exact(r.outcome.time_left) + " " +
         std::to_string(r.outcome.shots) + " " + std::to_string(r.outcome.kills) + " " +
         std::to_string(r.outcome.bullet_cam));
    for (const auto& e : r.outcome.store) line(store_line("final", e));
    line("end");

    // Written aside and renamed: a replay on disk is always whole.
    const std::string partial = path + ".part";
    Gz f(gzopen(partial.c_str(), "wb6"));
    if (!f) {
        why = "cannot create " + partial;
        return false;
    }
    const bool wrote = gzwrite(f.get(), text.data(), static_cast<unsigned>(text.size())) ==
                       static_cast<int>(text.size());
    const bool closed = gzclose(f.release()) == Z_OK;
    if (!wrote || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        why = "cannot write " + path;
        return false;
    }
    return true;
}

std::optional<Replay> read_replay(const std::string& path, std::string& why) {
    Gz f(gzopen(path.c_str(), "rb"));
    if (!f) {
        why = "cannot read " + path;
        return std::nullopt;
    }
    auto first = next_line(f.get());
    if (!first || *first != kMagic) {
        why = path + " is not a replay of this game";
        return std::nullopt;
    }
    Replay r;
    ReplayFrame pending;  // commands waiting for their frame
    float dt = 0.0f;
    std::string input;
    bool ended = false;
    int number = 1;
    auto bad = [&](const std::string& what) {
        why = path + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (auto l = next_line(f.get())) {
        ++number;
        const std::string& text = *l;
        const size_t space = text.find(' ');
        const std::string tag = text.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
        std::istringstream in(rest);
        if (tag == "b") {
            pending.before.push_back(rest);
        } else if (tag == "f") {
            double v = dt;
            if (!rest.empty() && !read_exact(rest, v)) return bad("a frame's time is not a number");
            dt = static_cast<float>(v);
            pending.dt = dt;
            pending.input = input;
            r.frames.push_back(std::move(pending));
            pending = ReplayFrame();
        } else if (tag == "i" || tag == "d" || tag == "s") {
            if (r.frames.empty()) return bad("'" + tag + "' before the first frame");
            ReplayFrame& f = r.frames.back();
            if (tag == "i") {
                input = f.input = rest;
            } else if (tag == "d") {
                f.during.push_back(rest);
            } else {
                std::pair<int, int> s;
                if (!(in >> s.first >> s.second)) return bad("a size is two numbers");
                f.screen = s;
            }
        } else if (tag == "version" || tag == "content" || tag == "difficulty") {
            const auto v = unescape(rest);
            if (!v) return bad("bad %-escape");
            (tag == "version" ? r.version : tag == "content" ? r.content : r.difficulty) = *v;
        } else if (tag == "level") {
            if (!(in >> r.level)) return bad("the level is a number");
        } else if (tag == "seed") {
            if (!(in >> r.seed)) return bad("the seed is a number");
        } else if (tag == "clocks") {
            std::string t, rt, acc, scale;
            double s = 0;
            if (!(in >> t >> rt >> acc >> scale >> r.frame) || !read_exact(t, r.time) ||
                !read_exact(rt, r.real_time) || !read_exact(acc, r.fixed_accumulator) ||
                !read_exact(scale, s))
                return bad("the clocks are four numbers and a frame count");
            r.time_scale = static_cast<float>(s);
        } else if (tag == "screen") {
            if (!(in >> r.screen.first >> r.screen.second)) return bad("a size is two numbers");
        } else if (tag == "store") {
            if (!read_store_line(in, r.store))
                return bad("a store entry is 'i KEY NUMBER' or 's KEY TEXT'");
        } else if (tag == "static") {
            if (!read_store_line(in, r.statics))
                return bad("a static is 'i NAME NUMBER' or 's NAME TEXT'");
        } else if (tag == "final") {
            if (!read_store_line(in, r.outcome.store))
                return bad("a store entry is 'i KEY NUMBER' or 's KEY TEXT'");
        } else if (tag == "left_scene") {
            r.left_scene = rest == "1";
        } else if (tag == "result") {
            std::string left;
            double v = 0;
            if (!(in >> r.outcome.result >> left >> r.outcome.shots >> r.outcome.kills >>
                  r.outcome.bullet_cam) ||
                !read_exact(left, v))
                return bad("the result is RESULT TIME_LEFT SHOTS KILLS BULLET_CAMERA_KILLS");
            r.outcome.time_left = static_cast<float>(v);
        } else if (tag == "end") {
            ended = true;
            break;
        } else {
            return bad("unknown record '" + tag + "'");
        }
    }
    if (!ended) {
        why = path + " ends early (the file is cut short)";
        return std::nullopt;
    }
    return r;
}

}  // namespace app
