// The deadline clock: each Delay moves the game's due time on and sleeps until it, so long runs of
// short delays keep their total length whatever the sleep granularity. A program that has fallen
// more than 100 ms behind is pulled up to now instead of racing to catch up.
#include "screen/timer.h"

#include "screen/host/host.h"
#include "screen/rehearsal.h"

namespace {
constexpr std::uint32_t MaxLag = 100;
bool haveDue = false;
std::uint32_t due = 0;
}  // namespace

void ResetDelayClock() { haveDue = false; }

std::uint32_t Milliseconds() { return CurrentHost().Now(); }

std::uint32_t ToneMilliseconds() {
  // A Beep is Sound, Delay, NoSound: stamped with due times it lasts exactly its Delay, even when
  // the sleep ends a few milliseconds late or the Delay is spent catching up.
  const std::uint32_t now = CurrentHost().Now();
  if (!haveDue) return now;
  const auto lag = static_cast<std::int32_t>(now - due);
  return lag >= 0 && lag <= static_cast<std::int32_t>(MaxLag) ? due : now;
}

void Delay(int ms) {
  if (Rehearsing()) return;  // a rehearsal runs at once and leaves the clock alone
  Host& host = CurrentHost();
  std::uint32_t now = host.Now();
  if (!haveDue || static_cast<std::int32_t>(now - due) > static_cast<std::int32_t>(MaxLag)) {
    due = now;
    haveDue = true;
  }
  if (ms > 0) due += static_cast<std::uint32_t>(ms);
  host.Poll();
  if (static_cast<std::int32_t>(due - host.Now()) > 0) host.SleepUntil(due);
}
