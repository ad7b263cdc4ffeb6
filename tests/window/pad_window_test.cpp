// The game in its real SDL window with SDL's virtual game pad and no keyboard: a round played
// with the pad's buttons, sticks and shoulders, the pad pulled out while it holds a direction and
// plugged in again mid-round. Run on Xvfb by pad_window_test.sh, which then checks the replay.
//
// The pad is worked from the game's own reads of the keyboard, so the script keeps step with the
// game however busy the machine is: each step is taken at a read that finds the buffer empty, and
// a press is let go as soon as the window has turned it into a key (so no press lasts long enough
// to repeat); the window's host turns each into keys exactly as a person's pad.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/game_state.h"
#include "base/seats.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/typist.h"
#include "shell/replay_command.h"
#include "shell/startup.h"

namespace {

enum class When { Blocking, Aiming, AnyRead };  // the read at which a step is taken
enum class Do { Press, Stick, Hold, Unplug, Plug };

struct Step {
  When when;
  Do what;
  int control = 0;               // the button, or the axis for a stick
  int value = 0;                 // a stick's push
  bool whileRoundLasts = false;  // passed over once the round's statistics are shown
};

Step Press(When w, SDL_GameControllerButton b) { return {w, Do::Press, b, 0}; }
// The window's matches draw their luck from the clock: the shot may end the round itself.
Step IfRoundLasts(Step s) {
  s.whileRoundLasts = true;
  return s;
}

// A round of two players named with the arrows (the name entry takes an arrow's scan code as a
// letter), aimed, the weapon changed and picked from the list, the pad pulled out holding Left
// and plugged in again, a shot, Mass kill, the statistics and the winner screen.
const std::vector<Step> Script = {
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),           // the menu: Start Game
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),           // the setup: start
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),  // "M"
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_DPAD_LEFT),  // "K"
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),                 // the round's banner
    Press(When::Aiming, SDL_CONTROLLER_BUTTON_DPAD_UP),             // power +25
    {When::Aiming, Do::Stick, SDL_CONTROLLER_AXIS_RIGHTX, -30000},  // angle 1 degree left
    {When::Aiming, Do::Stick, SDL_CONTROLLER_AXIS_LEFTY, 30000},    // power -25
    Press(When::Aiming, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),        // the previous weapon
    Press(When::Aiming, SDL_CONTROLLER_BUTTON_Y),                   // the weapon list
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),  // takes it (Space)
    // Left held while the pad is pulled out (however long it was held before, it turns the
    // cannon only by whole steps of 4), then the pad plugged in again.
    {When::Aiming, Do::Hold, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {When::Aiming, Do::Unplug},
    {When::Aiming, Do::Plug},
    Press(When::Aiming, SDL_CONTROLLER_BUTTON_A),  // fire
    // Unless the shot ended the round: the next player's pause menu and Mass kill.
    IfRoundLasts(Press(When::Aiming, SDL_CONTROLLER_BUTTON_B)),
    IfRoundLasts(Press(When::Blocking, SDL_CONTROLLER_BUTTON_DPAD_DOWN)),
    IfRoundLasts(Press(When::Blocking, SDL_CONTROLLER_BUTTON_A)),
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_A),  // the statistics' other page (Space)
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_B),  // on
    Press(When::AnyRead, SDL_CONTROLLER_BUTTON_A),   // the winner screen
    Press(When::Blocking, SDL_CONTROLLER_BUTTON_B),  // Quit
};

class PadDriver {
 public:
  void Plug() {
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    stick_ = device_ >= 0 ? SDL_JoystickOpen(device_) : nullptr;
    if (stick_ == nullptr) Fail(std::string("no virtual pad: ") + SDL_GetError());
  }

  // A read of the keyboard found the buffer empty.
  void Read(bool blocking) {
    if (letGo_) return;  // the press has not reached the window yet
    while (next_ < Script.size() && Script[next_].whileRoundLasts &&
           CurrentKeyMoment == KeyMoment::Statistics) {
      std::printf("pad step %zu passed over: the round has ended\n", ++next_);
    }
    if (next_ >= Script.size()) return;
    const Step& s = Script[next_];
    const bool aiming = CurrentKeyMoment == KeyMoment::Turn;
    if ((s.when == When::Blocking && !blocking) || (s.when == When::Aiming && !aiming)) return;
    std::printf("pad step %zu at a %s read\n", ++next_, blocking ? "blocking" : "testing");
    std::fflush(stdout);
    switch (s.what) {
      case Do::Press:
        SDL_JoystickSetVirtualButton(stick_, s.control, 1);
        letGo_ = [this, b = s.control] { SDL_JoystickSetVirtualButton(stick_, b, 0); };
        break;
      case Do::Stick:
        SDL_JoystickSetVirtualAxis(stick_, s.control, static_cast<Sint16>(s.value));
        letGo_ = [this, a = s.control] { SDL_JoystickSetVirtualAxis(stick_, a, 0); };
        break;
      case Do::Hold: SDL_JoystickSetVirtualButton(stick_, s.control, 1); break;
      case Do::Unplug:
        angleAtUnplug_ = PlayerTable[CurrentPlayer].Angle;
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        if (SDL_JoystickDetachVirtual(device_) != 0) Fail("the pad could not be pulled out");
        // Long past a held key's repeat: a pad that went on typing after it was pulled out
        // would type Left before the game next reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        break;
      case Do::Plug:
        if (PlayerTable[CurrentPlayer].Angle != angleAtUnplug_)
          Fail("the angle changed after the pad holding Left was pulled out");
        Plug();
        break;
    }
  }

  // The window's host has run: a press that became a key is let go at once.
  void HostRan() {
    if (!letGo_ || !KeyWaiting()) return;
    auto letGo = std::move(letGo_);
    letGo_ = nullptr;
    letGo();
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    std::_Exit(1);
  }

  int device_ = -1;
  SDL_Joystick* stick_ = nullptr;
  std::size_t next_ = 0;
  std::function<void()> letGo_;
  Real angleAtUnplug_ = 0;
};

PadDriver driver;

// The window's host, with the driver told whenever it has handled its events.
class DrivenHost final : public Host {
 public:
  explicit DrivenHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
  int OpenScreen(int width, int height) override { return inner_->OpenScreen(width, height); }
  void ResizeScreen(int width, int height) override { inner_->ResizeScreen(width, height); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override {
    inner_->Poll();
    driver.HostRan();
  }
  void WaitEvent(std::uint32_t untilMs) override {
    inner_->WaitEvent(untilMs);
    driver.HostRan();
  }
  std::uint32_t Now() override { return inner_->Now(); }
  void SleepUntil(std::uint32_t ms) override {
    inner_->SleepUntil(ms);
    driver.HostRan();
  }
  void Tone(std::uint32_t atMs, int hz) override { inner_->Tone(atMs, hz); }
  bool Headless() const override { return inner_->Headless(); }

 private:
  std::unique_ptr<Host> inner_;
};

}  // namespace

int main() {
  // The window on Xvfb may never have the focus; a pad is read all the same.
  SDL_setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "FAIL: no joysticks: %s\n", SDL_GetError());
    return 1;
  }
  driver.Plug();  // there from the start: the window takes it up as it opens
  Typist t;
  t.ask = [](std::uint32_t, bool blocking) {
    driver.Read(blocking);
    return TypistReply{};  // the pad types through the window, not as a typist
  };
  SetTypist(std::move(t));
  SetHost(std::make_unique<DrivenHost>(TakeHost()));
  // As the program starts: the recording of every match is set up with the replay arguments.
  RunProgram(TakeReplayArguments({}));
}
