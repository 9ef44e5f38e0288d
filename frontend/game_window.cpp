#include "frontend/game_window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>

#include "engine/audio/audio.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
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
    bool imgui_sdl = false, imgui_gl = false;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiOverlay> overlay;
    std::unique_ptr<AudioOutput> audio;
    InputMapper input;
    engine::PointerClicks clicks;
    bool closed = false;
    int frames = 0;
    DrawTimes times;
    std::vector<std::string> messages;
    std::vector<std::string> requested_shots;  // saved with the next frame drawn
    // Where the pushed events left the pointer (window pixels) and which buttons they hold.
    std::pair<Sint32, Sint32> pushed_pointer{0, 0};
    Uint32 pushed_buttons = 0;

    engine::Vec2 drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return engine::Vec2(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
    }
    /// A drawable point in window pixels.
    engine::Vec2 to_window(engine::Vec2 p) const {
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

    void finish_part() {
        if (settings.finish_each_part) glFinish();
    }

    void save_screenshot(const std::string& path) {
        const engine::Vec2 d = drawable();
        Picture p;
        p.width = static_cast<int>(d.x);
        p.height = static_cast<int>(d.y);
        p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        flip_rows(p);
        // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        std::string error;
        if (!write_png(path, p, error))
            messages.push_back("error: cannot write the screenshot " + path + ": " + error);
    }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& s, std::string& why) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        why = "no DISPLAY is set";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("the video system did not start: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    Impl& m = *w->impl_;
    m.settings = s;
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
    if (!m.imgui_sdl || !m.imgui_gl || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        why = "the interface drawing did not start";
        return nullptr;
    }
    m.overlay = std::make_unique<UiOverlay>();
    m.audio = AudioOutput::open();  // none: the silent mixer keeps the game's sound state
    return w;
}

GameWindow::~GameWindow() {
    Impl& m = *impl_;
    m.audio.reset();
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

void GameWindow::poll() {
    Impl& m = *impl_;
    const engine::Vec2 screen = m.drawable();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                m.closed = true;
                break;
            case SDL_WINDOWEVENT:
                // A window in the background gives the pointer back.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    engine::Input::set_pointer_locked(false);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) break;
                if (auto k = key_for_sdl(e.key.keysym.sym)) m.input.key(*k, e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                m.input.pointer_motion(static_cast<float>(e.motion.xrel),
                                       static_cast<float>(e.motion.yrel));
                break;
            case SDL_MOUSEWHEEL:
                m.input.wheel(static_cast<float>(e.wheel.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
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
    m.input.apply();
    const bool want = engine::Input::pointer_locked();
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != want)
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
}

void GameWindow::draw() {
    Impl& m = *impl_;
    ++m.frames;
    const engine::Vec2 screen = m.drawable();
    engine::set_ui_screen_size(screen);
    engine::AudioMixer::get().mix(engine::runtime().real_time());

    auto t = Clock::now();
    m.renderer->render(static_cast<int>(screen.x), static_cast<int>(screen.y));
    m.finish_part();
    m.times.render = seconds_since(t);

    t = Clock::now();
    const engine::UiLayout layout = engine::UiLayout::compute(screen);
    m.overlay->prepare_fonts(layout);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    m.overlay->draw(layout);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    m.finish_part();
    m.times.ui = seconds_since(t);

    t = Clock::now();
    for (const auto& [frame, path] : m.settings.screenshots)
        if (frame == m.frames) m.save_screenshot(path);
    for (const std::string& path : std::exchange(m.requested_shots, {})) m.save_screenshot(path);
    if (m.settings.describe_every > 0 && m.frames % m.settings.describe_every == 0)
        for (std::string& line : describe_screen(screen, m.frames)) m.messages.push_back(line);
    SDL_GL_SwapWindow(m.window);
    m.times.present = seconds_since(t);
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
std::vector<std::string> GameWindow::take_messages() {
    return std::exchange(impl_->messages, {});
}

// --- pushed events --------------------------------------------------------------------------

namespace {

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
    e.motion.xrel = e.motion.x - m.pushed_pointer.first;
    e.motion.yrel = e.motion.y - m.pushed_pointer.second;
    e.motion.state = m.pushed_buttons;
    m.pushed_pointer = {e.motion.x, e.motion.y};
    push(e);
}

void GameWindow::push_pointer_button(int button, bool down, engine::Vec2 point) {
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
    const Uint32 mask = SDL_BUTTON(kSdlButton[button]);
    m.pushed_buttons = down ? (m.pushed_buttons | mask) : (m.pushed_buttons & ~mask);
    push(e);
}

void GameWindow::push_pointer_motion(int dx, int dy) {
    Impl& m = *impl_;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(m.window);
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
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    push(e);
}

}  // namespace frontend
