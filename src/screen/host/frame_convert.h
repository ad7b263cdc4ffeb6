#pragma once
// Turns the indexed framebuffer into the window's 32-bit pixels: the palette is looked up once
// per colour-table change (the host's part), then every index is one table read.
#include <cstdint>
#include <vector>

#include "screen/framebuffer.h"

// Each index becomes its palette colour. out has outPitchPixels pixels per row (at least width);
// the pixels past width in a row are left alone.
void ConvertFrame(const std::uint8_t* indices, int width, int height,
                  const std::uint32_t palette[256], std::uint32_t* out, int outPitchPixels);

// The rectangle r of a frame width pixels wide, each pixel a scale x scale block of its colour.
// out is the picture's top-left pixel: pixel (x, y) of the frame lands at
// out[y * scale * outPitchPixels + x * scale]. Nothing outside r's blocks is written.
void ConvertScaled(const std::uint8_t* indices, int width, PixelRect r,
                   const std::uint32_t palette[256], int scale, std::uint32_t* out,
                   int outPitchPixels);

// Where the picture goes in a window (or a screen) of room pixels: the largest whole scale of
// the mode, centred. When that leaves much of the room empty (it would cover less than three
// quarters of what the picture could), the whole-scaled picture is smoothed to fill the room as
// far as its shape allows; so is a mode larger than the room.
struct PictureLayout {
  int scale = 1;  // the whole scale of the picture before any smoothing
  PixelRect at;   // where it is shown in the room
  bool smooth = false;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};
PictureLayout ChooseLayout(int roomWidth, int roomHeight, int modeWidth, int modeHeight);

// The smoothed picture: the mode at a whole scale, resized to the layout's size with a
// bilinear filter. At a whole scale of 2 or more only the pixels on a block's edge mix two
// colours, so the picture stays sharp.
class SmoothScaler {
 public:
  void Prepare(int modeWidth, int modeHeight, const PictureLayout& layout);
  // The pixels of the shown picture (relative to its top-left) that read any frame pixel of r.
  PixelRect Covering(PixelRect r) const;
  // Writes the shown picture's rectangle d; out is the picture's top-left pixel.
  void Convert(const std::uint8_t* indices, int width, const std::uint32_t palette[256],
               PixelRect d, std::uint32_t* out, int outPitchPixels);

 private:
  struct Tap {
    int a = 0, b = 0;  // the two frame pixels (columns or rows) that mix
    unsigned w = 0;    // b's weight out of 256
  };
  std::vector<Tap> cols_, rows_;
  std::vector<std::uint16_t> colWeights_;     // each column's w, four times over
  std::vector<std::uint32_t> colours_;        // a frame row's colours, over the columns read
  std::vector<std::uint32_t> lineA_, lineB_;  // two frame rows mixed across, over d's columns
};
