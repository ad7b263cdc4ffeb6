#include "screen/host/pad_keys.h"

#include "base/keys.h"
#include "base/seats.h"

namespace {

// A stick or trigger counts as pushed past half its way and as let go below a quarter, so a
// stick resting near the line does not flicker between the two.
constexpr int PushedAt = 16384;
constexpr int LetGoBelow = 8192;

struct Binding {
  Keystroke key;
  bool repeats;
};

Keystroke Ext(std::uint8_t scan) { return {scan, true}; }
Keystroke Char(std::uint8_t c) { return {c, false}; }

// Space fires on the battlefield (and takes in the weapon list) and turns the statistics' page;
// everywhere else the button that takes is Enter.
Keystroke TakeKey() {
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn:
    case KeyMoment::Shot:
    case KeyMoment::Statistics: return Char(KeySpace);
    default: return Char(KeyEnter);
  }
}

Binding BindingOf(int control) {
  using P = PadKeys;
  switch (control) {
    case P::A: return {TakeKey(), false};
    case P::B: return {Char(KeyEsc), false};
    case P::X: return {Char(KeySpace), false};
    case P::Y: return {Char(KeyTab), false};
    case P::Back: return {Char('n'), false};
    case P::Start: return {Char('y'), false};
    case P::LeftShoulder: return {Ext(ScanPgUp), true};
    case P::RightShoulder: return {Ext(ScanPgDn), true};
    case P::LeftTrigger: return {Ext(ScanHome), true};
    case P::RightTrigger: return {Ext(ScanEnd), true};
    case P::DpadUp:
    case P::LeftUp: return {Ext(ScanUp), true};
    case P::DpadDown:
    case P::LeftDown: return {Ext(ScanDown), true};
    case P::DpadLeft:
    case P::LeftLeft: return {Ext(ScanLeft), true};
    case P::DpadRight:
    case P::LeftRight: return {Ext(ScanRight), true};
    case P::RightUp: return {Char('8'), true};
    case P::RightDown: return {Char('2'), true};
    case P::RightLeft: return {Char('4'), true};
    case P::RightRight: return {Char('6'), true};
    default: return {};
  }
}

bool Past(int value, bool wasHeld) { return wasHeld ? value >= LetGoBelow : value >= PushedAt; }

}  // namespace

void PadKeys::Update(const PadState& s, std::uint32_t now, std::vector<Keystroke>& keys) {
  std::array<bool, ControlCount> held{};
  const auto button = [&](PadButton b) { return (s.buttons >> b & 1u) != 0; };
  held[A] = button(PadA);
  held[B] = button(PadB);
  held[X] = button(PadX);
  held[Y] = button(PadY);
  held[Back] = button(PadBack);
  held[Start] = button(PadStart);
  held[LeftShoulder] = button(PadLeftShoulder);
  held[RightShoulder] = button(PadRightShoulder);
  held[DpadUp] = button(PadUp);
  held[DpadDown] = button(PadDown);
  held[DpadLeft] = button(PadLeft);
  held[DpadRight] = button(PadRight);
  const auto axis = [&](int control, int value) { held[control] = Past(value, held_[control]); };
  axis(LeftTrigger, s.axes[PadLeftTrigger]);
  axis(RightTrigger, s.axes[PadRightTrigger]);
  axis(LeftUp, -s.axes[PadLeftY]);
  axis(LeftDown, s.axes[PadLeftY]);
  axis(LeftLeft, -s.axes[PadLeftX]);
  axis(LeftRight, s.axes[PadLeftX]);
  axis(RightUp, -s.axes[PadRightY]);
  axis(RightDown, s.axes[PadRightY]);
  axis(RightLeft, -s.axes[PadRightX]);
  axis(RightRight, s.axes[PadRightX]);

  for (int c = 0; c < ControlCount; ++c) {
    if (held[c] && !held_[c]) {
      const Binding b = BindingOf(c);
      keys.push_back(b.key);
      if (b.repeats) {
        // As on a keyboard, the key pressed last is the one that repeats.
        repeating_ = c;
        repeatKey_ = b.key;
        due_ = now + KeyRepeatDelayMs;
      }
    }
  }
  if (repeating_ >= 0 && !held[repeating_]) repeating_ = -1;
  held_ = held;
}

void PadKeys::Tick(std::uint32_t now, std::vector<Keystroke>& keys) {
  if (repeating_ < 0 || static_cast<std::int32_t>(now - due_) < 0) return;
  keys.push_back(repeatKey_);
  // A host that was busy gets one repeat, not the whole backlog at once.
  const bool late =
      static_cast<std::int32_t>(now - due_) >= static_cast<std::int32_t>(KeyRepeatIntervalMs);
  due_ = (late ? now : due_) + KeyRepeatIntervalMs;
}

bool PadKeys::NextRepeat(std::uint32_t& at) const {
  if (repeating_ < 0) return false;
  at = due_;
  return true;
}
