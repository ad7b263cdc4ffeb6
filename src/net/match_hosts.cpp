/*
 * Runs a callback during the polls and waits of the current host. PumpWhileBusy moves that host
 * into a PumpingHost and installs the wrapper in its place; waits are cut into slices of 10 ms
 * with the callback after each.
 */
#include "net/match_hosts.h"

namespace net {

namespace {

class PumpingHost final : public Host {
 public:
  PumpingHost(std::unique_ptr<Host> inner, void (*pump)())
      : inner_(std::move(inner)), pump_(pump) {}
  int OpenScreen(int width, int height) override { return inner_->OpenScreen(width, height); }
  void ResizeScreen(int width, int height) override { inner_->ResizeScreen(width, height); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override {
    inner_->Poll();
    Pump();
  }
  void WaitEvent(std::uint32_t untilMs) override {
    for (;;) {
      const std::uint32_t slice = inner_->Now() + SliceMs;
      // UINT32_MAX means no deadline and is tested apart: against a slice of 1000 its signed
      // difference is -1001, which would look overdue.
      const bool sliced = untilMs == UINT32_MAX || static_cast<std::int32_t>(untilMs - slice) > 0;
      inner_->WaitEvent(sliced ? slice : untilMs);
      Pump();
      if (!sliced || static_cast<std::int32_t>(inner_->Now() - slice) < 0)
        return;  // due, or an event
    }
  }
  std::uint32_t Now() override { return inner_->Now(); }
  void SleepUntil(std::uint32_t ms) override {
    // The signed difference survives the clock's wrap: with ms 5 and Now 0xFFFFFFFB it is 10, so
    // 10 ms remain.
    while (static_cast<std::int32_t>(ms - inner_->Now()) > 0) {
      const std::uint32_t slice = inner_->Now() + SliceMs;
      inner_->SleepUntil(static_cast<std::int32_t>(ms - slice) > 0 ? slice : ms);
      Pump();
    }
  }
  void Tone(std::uint32_t atMs, int hz) override { inner_->Tone(atMs, hz); }
  bool Headless() const override { return inner_->Headless(); }

 private:
  static constexpr std::uint32_t SliceMs = 10;
  void Pump() { pump_(); }
  std::unique_ptr<Host> inner_;
  void (*pump_)();
};

}  // namespace

void PumpWhileBusy(void (*pump)()) {
  if (CurrentHost().Headless()) return;
  SetHost(std::make_unique<PumpingHost>(TakeHost(), pump));
}

}  // namespace net
