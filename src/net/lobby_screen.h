#pragma once
// The lobby as a screen of the game: what the terminal says of it (the machines with their
// round-trip times and whether their builds agree, who was refused and why), on a panel, and
// the keys of the person at it (Enter starts on the host, Esc leaves).
#include <string>
#include <vector>

namespace net {

class LobbyScreen {
 public:
  LobbyScreen(std::string title, std::string keys);
  // The machines as the host lists them, in order; drawn at once.
  void SetMachines(std::vector<std::string> lines);
  // A line of what happened (a refusal, a machine that left); the last few are shown.
  void Event(const std::string& line);
  // Whether `key` (Enter or Esc) has been pressed; it is taken from the key buffer, every other
  // key is left there for the match (typed ahead, as a page's keys may be). A key script is read
  // only when `script` is true, so that its Enter waits until a machine has joined.
  bool Pressed(int key, bool script);

 private:
  void Draw();
  std::string title_, keys_;
  std::vector<std::string> machines_, events_;
};

}  // namespace net
