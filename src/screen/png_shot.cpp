// Screenshots for key scripts: the framebuffer as an 8-bit indexed PNG with the DAC's colours.
#include <png.h>

#include <cstdio>
#include <string>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/keyscript.h"
#include "screen/overlay.h"
#include "screen/safe_file.h"

bool WriteScreenPng(const std::string& file) {
  Framebuffer& fb = Screen();
  if (fb.width <= 0 || fb.height <= 0) return false;
  const OverlayStamp overlay(fb);  // the picture as the window shows it
  std::string bytes;               // the picture is made in memory and written as one file
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))
            ->append(reinterpret_cast<const char*>(data), n);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    std::uint32_t c = DacColor(i);
    palette[i].red = static_cast<png_byte>(c >> 16);
    palette[i].green = static_cast<png_byte>(c >> 8);
    palette[i].blue = static_cast<png_byte>(c);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < fb.height; ++y) png_write_row(png, fb.Row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::string reason;
  return WriteFileSafely(file, bytes, reason);
}
