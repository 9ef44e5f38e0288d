/*
 * Registers a software game controller with SDL, feeds it button and axis states, and counts the
 * rumbles sent back to it. Attaching needs SDL's game-controller subsystem already running. The
 * setters write to the joystick handle opened there, while rumbles arrive through a callback that
 * shares the same Impl.
 */
#include "frontend/virtual_gamepad.hpp"

#include <SDL.h>

#include <algorithm>

namespace frontend {

struct VirtualGamepad::Impl {
    int device_index = -1;
    SDL_Joystick* joystick = nullptr;
    int rumbles = 0;

    static int SDLCALL on_rumble(void* self, Uint16 low, Uint16 high) {
        // SDL ends a rumble with a request of nothing.
        if (low != 0 || high != 0) ++static_cast<Impl*>(self)->rumbles;
        return 0;
    }
};

std::unique_ptr<VirtualGamepad> VirtualGamepad::attach(std::string& why) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        why = "the window has no game-controller system";
        return nullptr;
    }
    std::unique_ptr<VirtualGamepad> pad(new VirtualGamepad());
    pad->impl_ = std::make_unique<Impl>();
    Impl& m = *pad->impl_;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Ridgeline virtual pad";
    // SDL keeps this pointer for the callback, so Impl sits on the heap, where its address stays
    // put when the owning pointer is moved.
    desc.userdata = &m;
    desc.Rumble = &Impl::on_rumble;
    m.device_index = SDL_JoystickAttachVirtualEx(&desc);
    if (m.device_index < 0 || !(m.joystick = SDL_JoystickOpen(m.device_index))) {
        why = std::string("no virtual joystick: ") + SDL_GetError();
        if (m.device_index >= 0) SDL_JoystickDetachVirtual(m.device_index);
        return nullptr;
    }
    // A trigger at rest is at the bottom of the axis' range.
    pad->set_axis(PadAxis::LeftTrigger, 0.0f);
    pad->set_axis(PadAxis::RightTrigger, 0.0f);
    return pad;
}

VirtualGamepad::~VirtualGamepad() {
    if (!impl_) return;
    // Read the id before closing, since the handle is invalid afterwards and the search below
    // needs it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(impl_->joystick);
    SDL_JoystickClose(impl_->joystick);
    // The device index may have moved since the pad was plugged in: find it by its id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void VirtualGamepad::set_button(engine::PadButton button, bool down) {
    SDL_JoystickSetVirtualButton(impl_->joystick, sdl_pad_button_for(button), down ? 1 : 0);
}

// Out-of-range values are clamped first. A stick's y of 1 becomes -32767; a trigger at 0 gives
// -32768, at 1 gives 32767.
void VirtualGamepad::set_axis(PadAxis axis, float value) {
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    const bool y = axis == PadAxis::LeftY || axis == PadAxis::RightY;
    float v = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    if (y) v = -v;  // SDL's y grows downward
    // A trigger's travel spans the whole axis.
    const float raw = trigger ? -32768.0f + v * 65535.0f : v * 32767.0f;
    // The cast passes the enumerator straight through as SDL's axis index, so PadAxis must keep
    // SDL's numbering.
    SDL_JoystickSetVirtualAxis(impl_->joystick, static_cast<int>(axis),
                               static_cast<Sint16>(std::clamp(raw, -32768.0f, 32767.0f)));
}

int VirtualGamepad::rumbles() const {
    return impl_->rumbles;
}

}  // namespace frontend
