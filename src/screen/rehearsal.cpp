/*
 * Rehearsals stack through current: the constructor saves the drawing state and the generator and
 * turns drawing to the canvas, the destructor puts them back, and the free functions answer for
 * the innermost one.
 */
#include "screen/rehearsal.h"

#include "screen/graphics.h"

namespace {
Rehearsal* current = nullptr;
}

Rehearsal::Rehearsal(Framebuffer& canvas, std::uint64_t seed, const std::vector<Keystroke>& keys)
    : outer_(current),
      drawingTarget_(&DrawingTarget()),
      drawColor_(GetColor()),
      fillColor_(GetFillColor()),
      random_(SaveRandomState()),
      seed_(seed),
      keys_(keys) {
  const Framebuffer& from = *drawingTarget_;
  canvas.width = from.width;
  canvas.height = from.height;
  canvas.pixels = from.pixels;
  canvas.changes = 0;
  // The canvas keeps its own record of what was drawn on it, which no host ever shows.
  canvas.tiles.assign(from.tiles.size(), 0);
  canvas.tilesAcross = from.tilesAcross;
  canvas.dirty = {};
  current = this;
  SetDrawingTarget(&canvas);
}

Rehearsal::~Rehearsal() {
  // Rehearsals must end in the reverse order of their start, or current would be left pointing at
  // one already gone.
  current = outer_;
  SetDrawingTarget(drawingTarget_);
  SetColor(drawColor_);
  SetFillStyle(SolidFill, fillColor_);
  RestoreRandomState(random_);
}

bool Rehearsing() { return current != nullptr; }

bool RehearsalKeyPressed() {
  return current != nullptr &&
         (current->pendingScan_ >= 0 || current->nextKey_ < current->keys_.size());
}

std::uint8_t RehearsalReadKey() {
  if (current == nullptr) return 0;
  Rehearsal& r = *current;
  if (r.pendingScan_ >= 0) {
    const auto c = static_cast<std::uint8_t>(r.pendingScan_);
    r.pendingScan_ = -1;
    return c;
  }
  if (r.nextKey_ >= r.keys_.size()) return 0;
  const Keystroke k = r.keys_[r.nextKey_++];
  if (k.extended) {
    // The scan code waits for the next read and RehearsalKeyPressed counts it, so a key still
    // shows after the last keystroke's 0.
    r.pendingScan_ = k.code;
    return 0;
  }
  return k.code;
}

std::uint64_t RehearsalSeed() { return current != nullptr ? current->seed_ : 0; }
