// The headless host: no window and no sound, and a virtual clock that every wait moves on at
// once, so a whole match runs in moments and every run is repeatable.
#include <cstdint>

#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/system.h"

namespace {

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(std::uint32_t start) : clock_(start) {}
  int OpenScreen(int, int) override { return grOk; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override {}
  void WaitEvent(std::uint32_t untilMs) override {
    // Nothing ever arrives here but the script's keys; a wait for ever would never end.
    if (untilMs == UINT32_MAX) EndProgram(3);
    SleepUntil(untilMs);
  }
  std::uint32_t Now() override { return clock_; }
  void SleepUntil(std::uint32_t ms) override {
    if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
  }
  void Tone(std::uint32_t, int) override {}
  bool Headless() const override { return true; }

 private:
  std::uint32_t clock_;
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost(std::uint32_t startMs) {
  return std::make_unique<HeadlessHost>(startMs);
}
