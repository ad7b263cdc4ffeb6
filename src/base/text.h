#pragma once
// Length-prefixed texts with a fixed capacity, as the game stores its names and descriptions.
// Storing a longer text keeps its first characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct Text {
  static_assert(N >= 1 && N <= 255, "texts hold at most 255 characters");
  static constexpr std::size_t Capacity = N;

  std::uint8_t length = 0;
  char chars[N] = {};

  Text() = default;
  Text(std::string_view s) { assign(s); }  // NOLINT: texts are assigned from strings everywhere
  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    std::memcpy(chars, s.data(), n);
    length = static_cast<std::uint8_t>(n);
  }
  std::string_view view() const { return {chars, length}; }
  std::string str() const { return std::string(view()); }
  bool empty() const { return length == 0; }
  std::size_t size() const { return length; }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
};
