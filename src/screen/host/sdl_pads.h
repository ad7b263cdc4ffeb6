#pragma once
// The window's game pads: SDL's game controllers, taken up as they are plugged in (also while the
// game runs) and let go when they are pulled out, each typing through its own PadKeys.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "screen/host/pad_keys.h"

class SdlPads {
 public:
  SdlPads() = default;
  ~SdlPads() { Close(); }
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Starts SDL's game controllers; the pads already there arrive as plugged-in events.
  void Open();
  void Close();
  // A pad's event (plugged in or out, a button, a stick): its keys are added to `keys`.
  void Handle(const SDL_Event& event, std::uint32_t now, std::vector<Keystroke>& keys);
  // The repeats of held directions due by now.
  void Tick(std::uint32_t now, std::vector<Keystroke>& keys);
  // The earliest repeat to come; false when none.
  bool NextRepeat(std::uint32_t& at) const;
  bool Any() const { return !pads_.empty(); }

 private:
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    PadState state;
    PadKeys keys;
  };
  Pad* Find(SDL_JoystickID id);

  bool open_ = false;
  std::vector<Pad> pads_;
};
