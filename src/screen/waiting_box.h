#pragma once
// A line in a small box just under the top bar ("Waiting for NAME..."), drawn over the game's
// picture and taken off again exactly: the name, power and angle of the top bar stay in sight.
#include <cstdint>
#include <string>
#include <vector>

class WaitingBox {
 public:
  // Draws `text` (nothing without graphics); Hide first when one is shown.
  void Show(const std::string& text);
  // Puts back what the box covered.
  void Hide();

 private:
  static constexpr int Top = 20, Bottom = 34;
  int x1_ = 0;
  std::vector<std::uint8_t> under_;
};
