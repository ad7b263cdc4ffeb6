#pragma once
// A rehearsal runs the game's own code on a copy of the screen and leaves the real game as it
// was. While one lasts:
//   - every drawing and reading operation works on the rehearsal's canvas, a copy of what was
//     drawn when it began; the screen itself is neither drawn on nor presented;
//   - Delay returns at once and the clock does not move; no tone is queued;
//   - the keyboard holds only the rehearsal's own keys (read in order, extended keys as 0 and
//     then the scan code), the host is not polled and the key script is not pumped;
//   - every Randomize seeds the generator with the rehearsal's seed, and the generator is put
//     back as it was when the rehearsal ends;
//   - the drawing and fill colours are put back as they were when it ends.
// The game state is not the rehearsal's business: whoever rehearses copies and restores it.
#include <cstdint>
#include <vector>

#include "screen/framebuffer.h"
#include "screen/keyboard.h"
#include "screen/random.h"

class Rehearsal {
 public:
  // The canvas is overwritten with the current drawing target (its memory is reused).
  Rehearsal(Framebuffer& canvas, std::uint64_t seed, const std::vector<Keystroke>& keys);
  ~Rehearsal();
  Rehearsal(const Rehearsal&) = delete;
  Rehearsal& operator=(const Rehearsal&) = delete;

 private:
  Rehearsal* outer_;  // the rehearsal this one runs inside, if any
  Framebuffer* drawingTarget_;
  int drawColor_;
  int fillColor_;
  RandomState random_;
  std::uint64_t seed_;
  std::vector<Keystroke> keys_;
  std::size_t nextKey_ = 0;
  int pendingScan_ = -1;

  friend bool Rehearsing();
  friend bool RehearsalKeyPressed();
  friend std::uint8_t RehearsalReadKey();
  friend std::uint64_t RehearsalSeed();
};

bool Rehearsing();

// For the keyboard and the random numbers while a rehearsal lasts.
bool RehearsalKeyPressed();
std::uint8_t RehearsalReadKey();  // 0 when no key is left: a rehearsal never waits
std::uint64_t RehearsalSeed();
