/*
 * Loads a palette image into memory with its colour indices kept as stored, so that callers can
 * compare indices and palette entries directly. The header is checked before anything is copied,
 * and any other format gives false.
 */
#include "e2e/png_read.h"

#include <png.h>

#include <cstdio>

bool ReadIndexedPng(const std::string& path, IndexedImage& image) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here, so a failure in any later call also ends in this
  // cleanup; image may be partly filled by then.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colors, &count);
  image.palette.clear();
  for (int i = 0; i < count; ++i)
    image.palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    // One byte per pixel: at width 640, row 2 starts at byte 1280.
    png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}
