/*
 * Keeps the opened game controllers and turns their SDL events into keystrokes appended to the
 * caller's vector. Handle adds and removes pads, and folds each button or axis event into that
 * pad's state before its own keys object works out what to type. Tick passes the time on to the
 * pads, and NextRepeat tells the caller when the earliest repeat is due.
 */
#include "screen/host/sdl_pads.h"

#include <algorithm>

namespace {

// SDL's buttons as the pad's own; the others (the guide button, stick clicks) type nothing.
int ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadA;
    case SDL_CONTROLLER_BUTTON_B: return PadB;
    case SDL_CONTROLLER_BUTTON_X: return PadX;
    case SDL_CONTROLLER_BUTTON_Y: return PadY;
    case SDL_CONTROLLER_BUTTON_BACK: return PadBack;
    case SDL_CONTROLLER_BUTTON_START: return PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadRight;
    default: return -1;
  }
}

// The result indexes the pad's axes array; -1 marks an axis that Handle ignores.
int AxisOf(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadLeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadRightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadRightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadLeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadRightTrigger;
    default: return -1;
  }
}

}  // namespace

void SdlPads::Open() {
  // SDL counts subsystem starts, so a second one would need a second quit. After a failed start
  // open_ stays false and a later call tries again.
  if (open_) return;
  // Without the subsystem (a build without joysticks) there are simply no pads.
  open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlPads::Close() {
  // The controllers have to be closed while the subsystem is still running.
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  pads_.clear();
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  open_ = false;
}

// The pointer holds only until pads_ next grows or shrinks.
SdlPads::Pad* SdlPads::Find(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void SdlPads::Handle(const SDL_Event& event, std::uint32_t now, std::vector<Keystroke>& keys) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event which is a device index, while the other events carry the instance id, so
      // the id has to be asked of the opened controller.
      SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which);
      if (c == nullptr) return;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (Find(id) != nullptr) {
        // SDL counts opens of the same controller; this close undoes only the second, and the
        // stored handle stays valid.
        SDL_GameControllerClose(c);  // told twice (a pad there at the start)
        return;
      }
      pads_.push_back(Pad{id, c, {}, {}});
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      // Whatever it held is let go with it: nothing goes on repeating.
      auto gone = std::find_if(pads_.begin(), pads_.end(),
                               [&](const Pad& p) { return p.id == event.cdevice.which; });
      if (gone == pads_.end()) return;
      SDL_GameControllerClose(gone->controller);
      pads_.erase(gone);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = Find(event.cbutton.which);
      const int b = ButtonOf(event.cbutton.button);
      if (p == nullptr || b < 0) return;
      // With b = 3 the bit is 8: a press turns buttons 1 into 9, a release turns 9 back into 1,
      // and the other buttons keep their state.
      const std::uint32_t bit = 1u << b;
      p->state.buttons =
          event.type == SDL_CONTROLLERBUTTONDOWN ? p->state.buttons | bit : p->state.buttons & ~bit;
      p->keys.Update(p->state, now, keys);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = Find(event.caxis.which);
      const int a = AxisOf(event.caxis.axis);
      if (p == nullptr || a < 0) return;
      p->state.axes[static_cast<std::size_t>(a)] = event.caxis.value;
      p->keys.Update(p->state, now, keys);
      return;
    }
    default: return;
  }
}

void SdlPads::Tick(std::uint32_t now, std::vector<Keystroke>& keys) {
  for (Pad& p : pads_) p.keys.Tick(now, keys);
}

bool SdlPads::NextRepeat(std::uint32_t& at) const {
  bool any = false;
  for (const Pad& p : pads_) {
    std::uint32_t due = 0;
    // The signed difference keeps the order when the clock wraps: due 5 against at 0xFFFFFFF0
    // gives 21, so at stays the earlier one. This holds while the times lie less than 2^31 apart.
    // any is tested first because at is not set until a pad has reported, and it is left untouched
    // when none does.
    if (p.keys.NextRepeat(due) && (!any || static_cast<std::int32_t>(due - at) < 0)) {
      at = due;
      any = true;
    }
  }
  return any;
}
