/*
 * Runs the SDL window, its GL context, ImGui, sound and gamepads behind one private Impl. open()
 * builds them in dependency order and the destructor takes down whatever was built. Each frame,
 * poll() drains SDL's event queue into the input mapper and then applies what the game asked for:
 * pointer capture, rumble and display mode. draw() renders the 3D view, lays the interface over
 * it, saves screenshots from the back buffer and swaps. The push_ methods put made-up events in
 * the same SDL queue, so they take the same path through poll() as real devices.
 */
#include "frontend/game_window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/audio/audio.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/display.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/quality.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "frontend/audio_output.hpp"
#include "frontend/input_mapper.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screen_report.hpp"
#include "frontend/screenshot.hpp"
#include "frontend/ui_overlay.hpp"

namespace frontend {

namespace {
using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
}  // namespace

struct GameWindow::Impl {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Which ImGui backends started, so that the destructor shuts down only those after an open()
    // that failed halfway.
    bool imgui_sdl = false, imgui_gl = false;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiOverlay> overlay;
    std::unique_ptr<AudioOutput> audio;
    InputMapper input;
    engine::PointerClicks clicks;
    // Where the pointer is over the window (drawable pixels); none once it has left.
    std::optional<engine::Vec2> pointer;
    bool closed = false;
    bool devices_ignored = false;
    // Raised at the start of draw(), so the first frame drawn is number 1; frames passed to
    // skip_draw() are not counted.
    int frames = 0;
    int settings_version = -1;
    DrawTimes times;
    std::vector<std::string> messages;
    std::vector<std::string> requested_shots;  // saved with the next frame drawn
    // Where the pushed events left the pointer (window pixels) and which buttons they hold.
    std::pair<Sint32, Sint32> pushed_pointer{0, 0};
    Uint32 pushed_buttons = 0;
    // Open gamepads, by slot (nullptr: a free slot), and the display request applied last.
    std::vector<SDL_GameController*> pads;
    bool controllers = false;  // the game-controller subsystem started
    std::uint64_t display_changes = 0;

    // Finds a pad by SDL's instance id, which stays with a device while it is connected. Gives -1
    // when no open pad has that id; free slots are passed over.
    int pad_slot(SDL_JoystickID id) const {
        for (size_t i = 0; i < pads.size(); ++i)
            if (pads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id)
                return static_cast<int>(i);
        return -1;
    }
    void open_pad(int device_index) {
        SDL_GameController* c = SDL_GameControllerOpen(device_index);
        if (!c || pad_slot(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))) >= 0) return;
        // Reuses the lowest free slot before growing the list. With pads in slots 0 and 1,
        // unplugging the first and plugging in another puts the new one in slot 0, while the pad
        // in slot 1 keeps its number.
        auto free = std::find(pads.begin(), pads.end(), nullptr);
        if (free == pads.end()) free = pads.insert(pads.end(), nullptr);
        *free = c;
        count_pads();
    }
    void close_pad(SDL_JoystickID id) {
        const int slot = pad_slot(id);
        if (slot < 0) return;
        SDL_GameControllerClose(pads[static_cast<size_t>(slot)]);
        // The slot is emptied rather than erased: erasing would shift the later pads to other slot
        // numbers while the mapper still knows them by the old ones.
        pads[static_cast<size_t>(slot)] = nullptr;
        input.pad_removed(slot);
        count_pads();
    }
    // Counts the filled slots; pads.size() would also count slots left free by unplugged pads.
    void count_pads() {
        input.set_pads(
            static_cast<int>(std::count_if(pads.begin(), pads.end(), [](auto* p) { return p; })));
    }
    /// Rumbles every pad that can, as the game asked.
    void rumble(const engine::Input::Rumble& r) {
        // Clamped before the conversion because a negative or too large float has no defined value
        // as an unsigned integer. Strength 0.5 becomes 32767 of 65535, and 0.25 s becomes 250 ms.
        const auto strength = static_cast<Uint16>(std::clamp(r.strength, 0.0f, 1.0f) * 65535.0f);
        const auto ms = static_cast<Uint32>(std::max(0.0f, r.seconds) * 1000.0f);
        for (SDL_GameController* c : pads)
            if (c && SDL_GameControllerHasRumble(c))
                SDL_GameControllerRumble(c, strength, strength, ms);
    }
    /// Follows a new display request: full-screen on the desktop or a window of its size
    /// (centred), and vsync unless it is kept.
    void apply_display() {
        // The change counter makes this cheap enough for every poll(): nothing is touched until
        // the game makes a new request, so a window the player resized by hand keeps its size
        // until then.
        if (engine::Display::changes() == display_changes) return;
        display_changes = engine::Display::changes();
        const engine::DisplayRequest& d = engine::Display::wanted();
        // SDL's desktop full-screen flag contains the plain full-screen bit, so this test catches
        // both modes.
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (full != d.fullscreen)
            SDL_SetWindowFullscreen(window, d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Comes after the switch out of full-screen, so the size and position apply to the
        // ordinary window.
        if (!d.fullscreen) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w != d.width || h != d.height) {
                SDL_SetWindowSize(window, d.width, d.height);
                SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
        if (!settings.keep_vsync) SDL_GL_SetSwapInterval(d.vsync ? 1 : 0);
    }

    // The drawable's size, at least 1 by 1, so that the conversions below can divide by it and the
    // picture buffers are never empty.
    engine::Vec2 drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return engine::Vec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
    }
    /// A drawable point in window pixels.
    engine::Vec2 to_window(engine::Vec2 p) const {
        // On a display with twice the density, a 1280x720 window has a 2560x1440 drawable, and the
        // drawable point (640, 360) becomes the window point (320, 180).
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const engine::Vec2 d = drawable();
        return engine::Vec2(p.x * static_cast<float>(ww) / d.x, p.y * static_cast<float>(wh) / d.y);
    }
    /// A window point in drawable pixels (they differ on high-density displays).
    engine::Vec2 to_drawable(int x, int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const engine::Vec2 d = drawable();
        return engine::Vec2(static_cast<float>(x) * d.x / static_cast<float>(std::max(ww, 1)),
                            static_cast<float>(y) * d.y / static_cast<float>(std::max(wh, 1)));
    }

    // glFinish() blocks until the GL has carried out the commands sent so far. Without it the
    // timers in draw() measure mostly the time to hand commands over, and the work itself may show
    // up in a later part.
    void finish_part() {
        if (settings.finish_each_part) glFinish();
    }

    // Must run before the buffers are swapped: it reads the back buffer, whose contents are
    // undefined after a swap.
    void save_screenshot(const std::string& path) {
        const engine::Vec2 d = drawable();
        Picture p;
        p.width = static_cast<int>(d.x);
        p.height = static_cast<int>(d.y);
        // Four bytes a pixel, widened to size_t before multiplying so that a large picture cannot
        // overflow int. Pack alignment 1 below keeps the rows free of padding, to match this size.
        p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        // GL returns the bottom row first, while a PNG starts at the top.
        flip_rows(p);
        // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        std::string error;
        if (!write_png(path, p, error))
            messages.push_back("error: cannot write the screenshot " + path + ": " + error);
    }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}

// Each step that fails sets why and returns nullptr. Once w exists, returning destroys it, and the
// destructor checks which members were set, so a new step here needs a matching, guarded step
// there.
std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& s, std::string& why) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either variable is enough, and one that is set but empty counts as not set.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        why = "no DISPLAY is set";
        return nullptr;
    }
    // The pointer, while the game holds it, reports the device's own motion: raw input, no
    // desktop acceleration, no scaling.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SYSTEM_SCALE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("the video system did not start: ") + SDL_GetError();
        // No GameWindow exists yet to clean up in its destructor, so SDL is shut down by hand
        // here.
        SDL_Quit();
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<GameWindow> w(new GameWindow());
    Impl& m = *w->impl_;
    m.settings = s;
    // Gamepads: SDL's mapping database, and the player's own file of mappings if there is one.
    // Pads already plugged in arrive as device-added events on the first poll.
    m.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Gamepads are optional: if the subsystem fails to start, the window opens without them. The
    // check for an empty folder matters because the path would otherwise point at the root of the
    // file system, and the error_code overload keeps a failed lookup from throwing.
    if (m.controllers) {
        const std::string db = engine::Platform::persistent_data_dir() + "/gamecontrollerdb.txt";
        std::error_code ec;
        if (!engine::Platform::persistent_data_dir().empty() &&
            std::filesystem::is_regular_file(db, ec))
            SDL_GameControllerAddMappingsFromFile(db.c_str());
    }
    if (SDL_DisplayMode mode; SDL_GetDesktopDisplayMode(0, &mode) == 0)
        engine::Display::set_desktop_size(mode.w, mode.h);
    // Counts the requests made so far as already seen, so the first poll() does not reshape the
    // window away from the settings it was opened with.
    m.display_changes = engine::Display::changes();
    // These attributes have to be set before SDL_CreateWindow(), because SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.width, s.height, flags);
    if (!m.window) {
        why = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    // The renderer is built only now because it needs the current context; an exception from it
    // becomes the reason in why.
    try {
        m.renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the game keeps no interface layout file
    // The interface bakes its fonts at the sizes each frame's layout asks for (UiOverlay).
    m.imgui_sdl = ImGui_ImplSDL2_InitForOpenGL(m.window, m.context);
    m.imgui_gl = ImGui_ImplOpenGL3_Init("#version 330 core");
    // Creating the device objects here, rather than on the first frame, lets a shader or font
    // texture failure stop open() with a reason.
    if (!m.imgui_sdl || !m.imgui_gl || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        why = "the interface drawing did not start";
        return nullptr;
    }
    m.overlay = std::make_unique<UiOverlay>();
    m.audio = AudioOutput::open();  // none: the silent mixer keeps the game's sound state
    return w;
}

// Takes things down in roughly the reverse of the order in open(), and also runs on a window that
// was only partly opened, hence the checks on each handle.
GameWindow::~GameWindow() {
    Impl& m = *impl_;
    // Pads are closed while their subsystem is still running.
    for (SDL_GameController* c : m.pads)
        if (c) SDL_GameControllerClose(c);
    m.pads.clear();
    engine::Input::set_pad_connected(false);
    if (m.controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m.audio.reset();
    // The overlay and renderer go while the GL context still exists and is current, since GL
    // objects can only be deleted through it. The ImGui backends follow, then ImGui's own context,
    // and the GL context and window come last.
    if (m.context) SDL_GL_MakeCurrent(m.window, m.context);
    m.overlay.reset();
    m.renderer.reset();
    if (m.imgui_gl) ImGui_ImplOpenGL3_Shutdown();
    if (m.imgui_sdl) ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (m.context) SDL_GL_DeleteContext(m.context);
    if (m.window) SDL_DestroyWindow(m.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// Drains the whole queue first and then acts once on the result, so several events within a frame
// are seen together. Pointer positions are turned into drawable pixels on the way, the units the
// interface is laid out in.
void GameWindow::poll() {
    Impl& m = *impl_;
    const engine::Vec2 screen = m.drawable();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool device = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ||
                            e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL ||
                            e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
        // Skipped before ImGui sees the event as well. Gamepad events are not in this set, so pads
        // plugged in or out meanwhile still get or lose their slots.
        if (device && m.devices_ignored) continue;
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                m.closed = true;
                break;
            case SDL_WINDOWEVENT:
                // A window in the background gives the pointer back.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    engine::Input::set_pointer_locked(false);
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) m.pointer.reset();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Held keys make SDL send repeated key-down events; only the real press and
                // release go to the mapper.
                if (e.key.repeat) break;
                if (auto k = key_for_sdl(e.key.keysym.sym)) m.input.key(*k, e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                // The relative motion goes on unscaled, as the device reported it, while the
                // position kept for the interface is converted to drawable pixels.
                m.input.pointer_motion(static_cast<float>(e.motion.xrel),
                                       static_cast<float>(e.motion.yrel));
                m.pointer = m.to_drawable(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEWHEEL:
                m.input.wheel(static_cast<float>(e.wheel.y));
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is a device index; in the removal, button and axis
                // events it is an instance id. That is why open_pad() and close_pad() take
                // different kinds of number.
                m.open_pad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                m.close_pad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto b = pad_button_for_sdl(e.cbutton.button))
                    m.input.pad_button(m.pad_slot(e.cbutton.which), *b,
                                       e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The axis number is cast straight across, so PadAxis has to keep SDL's axis
                // order; axes beyond Count are dropped.
                if (e.caxis.axis < static_cast<int>(PadAxis::Count))
                    m.input.pad_axis(m.pad_slot(e.caxis.which), static_cast<PadAxis>(e.caxis.axis),
                                     e.caxis.value);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // SDL numbers left, middle and right 1, 2 and 3, while the engine uses 0 for left,
                // 1 for right and 2 for middle: SDL's 3 becomes 1. Other buttons become -1.
                const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
                bool on_ui = false;
                // While the pointer looks it has no position on the interface. The layout is
                // the scene's as it stands now: what the last frame drew, unless a scene load
                // replaced it since.
                if (button == 0 && !engine::Input::pointer_locked()) {
                    const engine::Vec2 p = m.to_drawable(e.button.x, e.button.y);
                    const engine::UiLayout layout = engine::UiLayout::compute(screen);
                    on_ui = down ? m.clicks.press(layout, p) : m.clicks.release(layout, p);
                }
                m.input.pointer_button(button, down, on_ui);
                break;
            }
            default:
                break;
        }
    }
    engine::set_ui_screen_size(screen);
    // Runs once after the queue is empty. While devices are ignored it is left out, so the
    // mapper's state is not applied to the engine's input.
    if (!m.devices_ignored) m.input.apply();
    // Read after apply(). With devices ignored the real pointer is never captured, even if the
    // game asks to hold it. SDL is called only when the mode has to change.
    const bool want = engine::Input::pointer_locked() && !m.devices_ignored;
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != want)
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    if (auto r = engine::Input::take_rumble()) m.rumble(*r);
    m.apply_display();
}

void GameWindow::set_devices_ignored(bool ignored) {
    impl_->devices_ignored = ignored;
}

// The order matters: the interface is blended over the finished 3D view, screenshots read the
// result, and the swap comes last. Each part is timed separately for last_draw_times().
void GameWindow::draw() {
    Impl& m = *impl_;
    ++m.frames;
    const engine::Vec2 screen = m.drawable();
    engine::set_ui_screen_size(screen);
    engine::audio_frame(engine::runtime().real_time());

    // The quality settings, read again whenever they were saved (the menu, --quality).
    if (m.settings_version != engine::graphics_settings_version() || m.frames == 1) {
        m.settings_version = engine::graphics_settings_version();
        const engine::GraphicsSettings g = engine::load_graphics_settings();
        // Percentages become fractions, so 75 turns into 0.75. An antialiasing name other than
        // msaa4 or fxaa means none.
        RenderSettings r;
        r.shadow_resolution = g.shadow_resolution;
        r.view_distance = static_cast<float>(g.view_distance);
        r.vegetation_density = static_cast<float>(g.vegetation_percent) / 100.0f;
        r.grass_density = static_cast<float>(g.grass_percent) / 100.0f;
        r.render_scale = static_cast<float>(g.render_percent) / 100.0f;
        r.antialiasing = g.antialiasing == "msaa4"  ? Antialiasing::Msaa4
                         : g.antialiasing == "fxaa" ? Antialiasing::Fxaa
                                                    : Antialiasing::None;
        m.renderer->set_settings(r);
    }
    auto t = Clock::now();
    m.renderer->render(static_cast<int>(screen.x), static_cast<int>(screen.y));
    m.finish_part();
    m.times.render = seconds_since(t);

    t = Clock::now();
    const engine::UiLayout layout = engine::UiLayout::compute(screen);
    // Has to come before ImGui::NewFrame(), which locks the font atlas until the frame ends.
    m.overlay->prepare_fonts(layout);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // A looking pointer has no place on the interface, so nothing lies under it.
    m.overlay->draw(layout, engine::Input::pointer_locked() ? std::nullopt : m.pointer);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    m.finish_part();
    m.times.ui = seconds_since(t);

    // The present time covers more than the swap: saving screenshots, describing the screen and,
    // with vsync on, any wait for the display are counted in it.
    t = Clock::now();
    for (const auto& [frame, path] : m.settings.screenshots)
        if (frame == m.frames) m.save_screenshot(path);
    // std::exchange empties the list as it is read, so each requested path is saved once.
    for (const std::string& path : std::exchange(m.requested_shots, {})) m.save_screenshot(path);
    // The first test also keeps the remainder from dividing by zero. A value of 60 describes
    // frames 60, 120 and so on.
    if (m.settings.describe_every > 0 && m.frames % m.settings.describe_every == 0)
        for (std::string& line : describe_screen(screen, m.frames)) m.messages.push_back(line);
    SDL_GL_SwapWindow(m.window);
    m.times.present = seconds_since(t);
}

void GameWindow::skip_draw() {
    engine::audio_frame(engine::runtime().real_time());
}

// Matching the counter makes apply_display() return early until the next request.
void GameWindow::keep_display_as_opened() {
    impl_->display_changes = engine::Display::changes();
}

// Asks SDL for the actual state instead of repeating the settings. The size is in window units,
// unlike size(), which gives drawable pixels.
GameWindow::Shape GameWindow::shape() const {
    Shape s;
    SDL_GetWindowSize(impl_->window, &s.width, &s.height);
    s.fullscreen = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
    s.swap_interval = SDL_GL_GetSwapInterval();
    return s;
}

bool GameWindow::pointer_captured() const {
    return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

bool GameWindow::closed() const {
    return impl_->closed;
}
int GameWindow::frames_drawn() const {
    return impl_->frames;
}
std::pair<int, int> GameWindow::size() const {
    const engine::Vec2 d = impl_->drawable();
    return {static_cast<int>(d.x), static_cast<int>(d.y)};
}
GameWindow::DrawTimes GameWindow::last_draw_times() const {
    return impl_->times;
}
void GameWindow::request_screenshot(std::string path) {
    impl_->requested_shots.push_back(std::move(path));
}
Renderer& GameWindow::renderer() {
    return *impl_->renderer;
}
// Hands the messages over and leaves the list empty, so each is reported once.
std::vector<std::string> GameWindow::take_messages() {
    return std::exchange(impl_->messages, {});
}

// --- pushed events --------------------------------------------------------------------------

namespace {

// SDL copies the event into its queue, so callers can pass a local. poll() cannot tell it from a
// real one and drops pushed keys and pointer events too while devices are ignored.
void push(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

}  // namespace

void GameWindow::push_pointer_to(engine::Vec2 point) {
    Impl& m = *impl_;
    const engine::Vec2 w = m.to_window(point);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(m.window);
    e.motion.x = static_cast<Sint32>(w.x);
    e.motion.y = static_cast<Sint32>(w.y);
    // The relative motion is measured from the last pushed position, which starts at (0, 0): going
    // from (100, 50) to (130, 40) reports 30 and -10.
    e.motion.xrel = e.motion.x - m.pushed_pointer.first;
    e.motion.yrel = e.motion.y - m.pushed_pointer.second;
    e.motion.state = m.pushed_buttons;
    m.pushed_pointer = {e.motion.x, e.motion.y};
    push(e);
}

void GameWindow::push_pointer_button(int button, bool down, engine::Vec2 point) {
    // Indexed by the engine's button number; the order must stay the inverse of the mapping in
    // poll().
    static constexpr Uint8 kSdlButton[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2) return;
    Impl& m = *impl_;
    const engine::Vec2 w = m.to_window(point);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(m.window);
    e.button.button = kSdlButton[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(w.x);
    e.button.y = static_cast<Sint32>(w.y);
    // One bit for each button, carried in later motion events: left is 1, middle 2 and right 4.
    // Pressing right while left is held gives 5, and releasing left then leaves 4.
    const Uint32 mask = SDL_BUTTON(kSdlButton[button]);
    m.pushed_buttons = down ? (m.pushed_buttons | mask) : (m.pushed_buttons & ~mask);
    push(e);
}

void GameWindow::push_pointer_motion(int dx, int dy) {
    Impl& m = *impl_;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(m.window);
    // The position stays where it was and only the relative part carries the motion, so a later
    // push_pointer_to() still measures from the same point.
    e.motion.x = m.pushed_pointer.first;
    e.motion.y = m.pushed_pointer.second;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = m.pushed_buttons;
    push(e);
}

void GameWindow::push_key(engine::Key key, bool down) {
    Impl& m = *impl_;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(m.window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdl_key_for(key);
    // The scancode is looked up from the key code through the current keyboard layout. poll()
    // itself reads only the key code, and the zeroed event leaves repeat at 0, so the key is not
    // skipped as a repeat.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    push(e);
}

}  // namespace frontend
