// A person's first run, in the real window under a virtual display, with real X pointer and key
// events (xdotool): consent, the title screen, the main menu, a new game, Play, the
// instruction's OK, the level clock running, level 0 won, and the next level started from the
// menu (with a pause by Escape at its Play control). The game runs frames of 1/30 s paced by the
// wall clock, and draws one in two in a small window on the low preset: a person's pace where
// the machine keeps up, slower (never in bigger steps) where a slow machine does not, so the
// test's hand is never outrun by a game that skips ahead.
//
// Where to click and where to aim come from what the window shows: the game prints, every few
// frames, the controls a click reaches with their rects, the texts on screen, and the enemies in
// sight with the pixel they are drawn at (--describe-screen). The test clicks the middle of a
// control's rect; to shoot, with the pointer the window holds while the level is in play (a
// click in the view takes it back should it be let go), it moves the mouse toward the target
// nearest the crosshair (relative motion, as a hand on a mouse does) until the crosshair turns
// red, and clicks; while the bullet camera shows a killing shot it watches, and with nothing in
// sight it looks round a third of the view at a time. The game sees only the X events.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_process.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window: 16:9, small enough that a software renderer keeps a good frame rate.
constexpr int kWidth = 640, kHeight = 360;
constexpr const char* kSize = "640x360";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

/// A program running beside the test; its standard output read line by line as it comes.
class Child {
  public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& env_add,
          std::function<void(const std::string&)> on_line) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), env_add.begin(), env_add.end());
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addclose(&fa, fds[1]);
        if (posix_spawnp(&pid_, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        reader_ = std::thread([fd = fds[0], on_line] {
            std::string pending;
            char buf[8192];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                pending.append(buf, static_cast<size_t>(n));
                for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                    on_line(pending.substr(0, nl));
                    pending.erase(0, nl + 1);
                }
            }
            close(fd);
        });
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
    }
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = 0;
    std::thread reader_;
};

/// One report of what the window shows.
struct Screen {
    long frame = -1;
    std::string scene;
    bool pointer_held = false, crosshair_on_enemy = false, scope = false;
    bool bullet_view = false;  // the bullet camera shows the killing shot
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::vector<std::pair<std::string, Rect>> buttons;
    std::vector<std::pair<std::string, std::string>> texts;
    struct Enemy {
        std::string path;
        int x = 0, y = 0;
    };
    std::vector<Enemy> enemies;

    std::optional<Rect> button(const std::string& path) const {
        for (const auto& [p, r] : buttons)
            if (p == path) return r;
        return std::nullopt;
    }
    std::optional<std::string> text(const std::string& path) const {
        for (const auto& [p, t] : texts)
            if (p == path) return t;
        return std::nullopt;
    }
};

class FirstRunWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have("Xvfb") || !have("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps adds them)";
        // A person's pace through a whole level: under the sanitizers' slower frames it takes
        // minutes, and the window path's memory is checked by the other window tests there.
        if (kSanitized) GTEST_SKIP() << "played in the release suite only";
        dir_ = fs::temp_directory_path() / ("ridgeline-first-run-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        start_display();
        ASSERT_FALSE(display_.empty()) << "the virtual display did not start";
        game_ = std::make_unique<Child>(
            std::vector<std::string>{testing_support::ridgeline_binary(), "--offline", "--data-dir",
                                     (dir_ / "data").string(), "--size", kSize, "--quality", "low",
                                     "--dt", "0.0333333", "--paced", "--draw-every", "2",
                                     "--describe-screen", "1"},
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
                                     "ASAN_OPTIONS=detect_leaks=0"},
            [this](const std::string& line) { take(line); });
        ASSERT_TRUE(game_->started());
    }
    void TearDown() override {
        game_.reset();
        xvfb_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    /// Xvfb on a free display number, which it reports on a pipe once it listens.
    void start_display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string number;
        const std::string fd = std::to_string(fds[1]);
        xvfb_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", fd, "-screen", "0",
                                     std::string(kSize) + "x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, [](const std::string&) {});
        close(fds[1]);
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        close(fds[0]);
        if (n <= 0) return;
        for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) number += buf[i];
        if (!number.empty()) display_ = ":" + number;
    }

    // --- what the game prints ------------------------------------------------------------

    void take(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_);
        if (line.rfind("screen: ", 0) != 0) {
            log_.push_back(line);
            return;
        }
        std::istringstream in(line.substr(8));
        std::string kind;
        in >> kind;
        if (kind == "frame") {
            if (building_.frame >= 0) latest_ = building_;
            building_ = Screen{};
            std::string word, pointer, crosshair, scope, view;
            in >> building_.frame >> word >> building_.scene >> word >> pointer >> word >>
                crosshair >> word >> scope >> word >> view;
            building_.pointer_held = pointer == "held";
            building_.crosshair_on_enemy = crosshair == "enemy";
            building_.scope = scope == "on";
            building_.bullet_view = view == "bullet";
        } else if (kind == "button") {
            std::string path;
            Screen::Rect r;
            in >> path >> r.x >> r.y >> r.w >> r.h;
            building_.buttons.emplace_back(path, r);
        } else if (kind == "text") {
            std::string path, text;
            in >> path;
            std::getline(in, text);
            const auto a = text.find('"'), b = text.rfind('"');
            building_.texts.emplace_back(path, a < b ? text.substr(a + 1, b - a - 1) : "");
        } else if (kind == "enemy") {
            Screen::Enemy e;
            in >> e.path >> e.x >> e.y;
            building_.enemies.push_back(e);
        }
    }
    Screen screen() {
        std::lock_guard<std::mutex> lock(m_);
        return latest_;
    }
    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_);
        for (const auto& l : log_)
            if (l == line) return true;
        return false;
    }
    /// The last report and the game's last lines, for a failure's message.
    std::string last_screen_text() {
        const Screen s = screen();
        std::string t = "frame " + std::to_string(s.frame) + " scene " + s.scene + "; buttons:";
        for (const auto& [p, r] : s.buttons) t += " " + p;
        t += "\nthe last aims:";
        for (const auto& n : notes_) t += "\n  " + n;
        std::lock_guard<std::mutex> lock(m_);
        t += "\nthe game's last lines:";
        for (size_t i = log_.size() > 40 ? log_.size() - 40 : 0; i < log_.size(); ++i)
            t += "\n  " + log_[i];
        return t;
    }

    /// Waits (real time) until a report satisfies want; the report, or nullopt after seconds.
    std::optional<Screen> wait_for(const std::function<bool(const Screen&)>& want,
                                   double seconds = 120.0) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        long seen = -1;
        while (Clock::now() < end) {
            const Screen s = screen();
            if (s.frame != seen && want(s)) return s;
            seen = s.frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    /// A report newer than frame.
    std::optional<Screen> after(long frame, double seconds = 30.0) {
        return wait_for([frame](const Screen& s) { return s.frame > frame; }, seconds);
    }

    // --- real X events -------------------------------------------------------------------

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = testing_support::run_process(argv, "", {"DISPLAY=" + display_}, true);
        ASSERT_EQ(r.status, 0) << "xdotool failed";
    }
    void click_at(int x, int y) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }
    /// Waits for the control in the scene, then clicks the middle of its rect.
    void click(const std::string& scene, const std::string& path, double seconds = 120.0) {
        const auto s = wait_for(
            [&](const Screen& s) { return s.scene == scene && s.button(path).has_value(); },
            seconds);
        ASSERT_TRUE(s) << "no " << path << " in " << scene << "; last seen " << last_screen_text();
        const Screen::Rect r = *s->button(path);
        click_at(r.x + r.w / 2, r.y + r.h / 2);
        // The click has landed once a later report no longer offers it there (the screen moved
        // on) or the frame after it has been drawn.
        after(s->frame + 8, 10.0);
    }

    /// Plays level 0 to its success dialog as a person with a mouse would: takes the pointer,
    /// turns toward the deer nearest the crosshair (and keeps to it while it is in sight),
    /// looks through the scope (Z) once it is close, and shoots when the crosshair turns red
    /// on it; with nothing in sight it leaves the scope and looks further round. A hand learns
    /// how far a pointer pixel moves the picture (the scope magnifies it) and leads a running
    /// deer by what it ran since the last look.
    bool win_level_zero(double seconds) {
        constexpr int kCentreX = kWidth / 2, kCentreY = kHeight / 2;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        double feel[2] = {1.0, 1.0};  // screen pixels per pointer pixel, without and with scope
        bool learnt[2] = {false, false};
        struct Track {
            std::string target;
            bool scope = false;
            double ex = 0, ey = 0;  // where it was drawn from the crosshair at the last look
            double mx = 0, my = 0;  // the pointer move made then
            double vx = 0, vy = 0;  // how far it runs across the picture between two looks
        };
        std::optional<Track> track;
        long frame = -1;
        int searches = 0;  // looks round with nothing in sight
        // Z, then a look once the scope has come up or gone (a person waits to see it).
        auto toggle_scope = [&](const Screen& was) {
            xdotool({"key", "z"});
            const auto now = wait_for(
                [&](const Screen& s) { return s.frame > was.frame && s.scope != was.scope; }, 10.0);
            frame = now ? now->frame - 1 : screen().frame;
        };
        auto look_again = [&] {
            // A report drawn after the move was read.
            const auto now = after(screen().frame + 2, 10.0);
            if (now) frame = now->frame - 1;
        };
        while (Clock::now() < end) {
            const auto s = after(frame, 20.0);
            if (!s) return false;
            frame = s->frame;
            if (s->button("UI/Dialogs/Success/Next")) return true;
            const char* restart =
                s->button("UI/Dialogs/Failed/Restart")   ? "UI/Dialogs/Failed/Restart"
                : s->button("UI/Dialogs/TimeUp/Restart") ? "UI/Dialogs/TimeUp/Restart"
                                                         : nullptr;
            if (restart) {
                // The herd got away or the time ran out: as a person would, once more.
                if (++failures_ > 2) return false;
                click("Game_Play", restart);
                click("Game_Play", "UI/Play", 180.0);
                frame = screen().frame;
                track.reset();
                continue;
            }
            if (!s->pointer_held) {
                // The view takes the pointer from a click where no control is.
                click_at(kCentreX, kCentreY + kHeight / 8);
                after(frame + 8, 10.0);
                track.reset();
                continue;
            }
            if (s->bullet_view) {
                // The bullet camera shows the shot: a person watches it, hands still.
                track.reset();
                continue;
            }
            // The deer being hunted while it is in sight, else the one nearest the crosshair.
            const Screen::Enemy* target = nullptr;
            double best = 1e9;
            for (const auto& e : s->enemies) {
                const double d = std::hypot(e.x - kCentreX, e.y - kCentreY);
                if (track && e.path == track->target) {
                    target = &e, best = d;
                    break;
                }
                if (d < best) best = d, target = &e;
            }
            if (!target) {
                note("frame " + std::to_string(frame) + ": nothing in sight" +
                     (s->scope ? " (scope)" : ""));
                if (s->scope) {
                    toggle_scope(*s);  // the wider view
                    track.reset();
                    continue;
                } else {
                    // Look further round, a third of the view at a time, and after each
                    // round a little higher, level again, lower and level: a target may stand
                    // above or below the view a kill left it at.
                    constexpr int kLooksARound = 12;
                    const int look = searches++;
                    const int dx = static_cast<int>(std::lround(kWidth / 3.0 / feel[0]));
                    const int quarter = static_cast<int>(std::lround(kHeight / 4.0 / feel[0]));
                    int dy = 0;
                    if (look > 0 && look % kLooksARound == 0)
                        dy = (look / kLooksARound) % 4 <= 1 ? -quarter : quarter;
                    xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
                }
                look_again();
                track.reset();
                continue;
            }
            searches = 0;
            const int k = s->scope ? 1 : 0;
            const double ex = target->x - kCentreX, ey = target->y - kCentreY;
            Track next{target->path, s->scope, ex, ey};
            if (track && track->target == target->path && track->scope == s->scope) {
                // A big move shows the feel; what is left over is the deer's own running.
                const double m = std::abs(track->mx) >= std::abs(track->my) ? track->mx : track->my;
                const double moved =
                    std::abs(track->mx) >= std::abs(track->my) ? track->ex - ex : track->ey - ey;
                if (std::abs(m) >= 20) {
                    const double seen = moved / m;
                    if (seen > 0.2 && seen < 8.0) {
                        feel[k] = learnt[k] ? 0.5 * feel[k] + 0.5 * seen : seen;
                        learnt[k] = true;
                    }
                }
                next.vx = 0.5 * track->vx + 0.5 * (ex - (track->ex - feel[k] * track->mx));
                next.vy = 0.5 * track->vy + 0.5 * (ey - (track->ey - feel[k] * track->my));
            }
            note("frame " + std::to_string(frame) + ": " + target->path + " at " +
                 std::to_string(static_cast<int>(ex)) + "," + std::to_string(static_cast<int>(ey)) +
                 (s->scope ? " scope" : "") + (s->crosshair_on_enemy ? " red" : "") + " feel " +
                 std::to_string(feel[k]));
            if (s->crosshair_on_enemy) {
                xdotool({"click", "1"});
            } else if (!s->scope && best < 40.0) {
                toggle_scope(*s);  // close enough to look through the scope
                track.reset();
                continue;
            } else {
                // To where it will be drawn; small steps until a move has shown the feel.
                const double cap = learnt[k] ? 300 : 30;
                auto pointer = [&](double e, double v) {
                    return std::clamp(std::round((e + v) / feel[k]), -cap, cap);
                };
                next.mx = pointer(ex, next.vx);
                next.my = pointer(ey, next.vy);
                if (next.mx == 0 && next.my == 0) next.mx = ex > 0 ? 1 : -1;
                xdotool({"mousemove_relative", "--", std::to_string(static_cast<int>(next.mx)),
                         std::to_string(static_cast<int>(next.my))});
            }
            track = next;
            look_again();
        }
        return false;
    }

    fs::path dir_;
    std::string display_;
    std::unique_ptr<Child> xvfb_, game_;
    std::mutex m_;
    Screen building_, latest_;
    std::vector<std::string> log_;
    int failures_ = 0;                // level 0 lost and played again
    std::vector<std::string> notes_;  // the last aims taken, for a failure's message
    Clock::time_point started_ = Clock::now();
    void note(std::string n) {
        const double t = std::chrono::duration<double>(Clock::now() - started_).count();
        notes_.push_back(std::to_string(static_cast<int>(t)) + " s, " + std::move(n));
        if (notes_.size() > 30) notes_.erase(notes_.begin());
    }
};

TEST_F(FirstRunWindow, ConsentTitleMenuNewGamePlayOkTheClockLevelZeroWonAndTheNextLevel) {
    // Consent, asked on the first run only.
    click("Consent", "Canvas/Dialog/ConsentButtons/Accept");
    click("Consent", "Canvas/Dialog/Continue");
    // The title screen, then the menu's new game.
    click("init", "Canvas/Play");
    click("Main_Menu", "Canvas/Main/NewGame");

    // Level 0: Play once the intro has flown over, then the instruction's OK.
    click("Game_Play", "UI/Play", 180.0);
    click("Game_Play", "UI/Instruction/Ok", 30.0);
    const auto ok_gone =
        wait_for([](const Screen& s) { return !s.button("UI/Instruction/Ok"); }, 30.0);
    ASSERT_TRUE(ok_gone) << last_screen_text();
    EXPECT_TRUE(wait_for([](const Screen& s) { return s.pointer_held; }, 10.0))
        << "the window holds the pointer once the level is in play";

    // The level clock runs down.
    const auto first =
        wait_for([](const Screen& s) { return s.text("UI/Mobile/HUD/Clock").has_value(); }, 30.0);
    ASSERT_TRUE(first) << last_screen_text();
    const std::string was = *first->text("UI/Mobile/HUD/Clock");
    const auto later = wait_for(
        [&](const Screen& s) {
            const auto t = s.text("UI/Mobile/HUD/Clock");
            return t && *t < was;
        },
        30.0);
    ASSERT_TRUE(later) << "the clock stayed at " << was;

    // Level 0 won with the mouse (played again after a loss, at most twice).
    ASSERT_TRUE(win_level_zero(400.0)) << last_screen_text();
    if (failures_ > 0) std::printf("level 0 was lost %d time(s) before it was won\n", failures_);
    EXPECT_TRUE(logged("log: Mission Successs"));

    // Next, and the menu's continue leads to level 1. At its Play control Escape pauses, Escape
    // again goes back to Play, and Play starts the level.
    click("Game_Play", "UI/Dialogs/Success/Next");
    click("Main_Menu", "Canvas/Main/Continue");
    ASSERT_TRUE(wait_for(
        [](const Screen& s) { return s.scene == "Game_Play" && s.button("UI/Play").has_value(); },
        180.0))
        << last_screen_text();
    xdotool({"key", "Escape"});
    const auto paused = wait_for(
        [](const Screen& s) { return s.button("UI/Dialogs/Paused/Resume").has_value(); }, 10.0);
    ASSERT_TRUE(paused) << "Escape at Play pauses; " << last_screen_text();
    EXPECT_FALSE(paused->button("UI/Play")) << "no Play under the pause dialog";
    xdotool({"key", "Escape"});
    click("Game_Play", "UI/Play", 10.0);
    const auto level1 = wait_for(
        [](const Screen& s) {
            const auto t = s.text("UI/MissionText");
            return t && t->find("Poachers hold a prisoner") != std::string::npos;
        },
        30.0);
    EXPECT_TRUE(level1) << last_screen_text();
}

}  // namespace
