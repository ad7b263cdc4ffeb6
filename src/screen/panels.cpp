// The raised and sunken boxes of every screen and the small helpers the screens share.
#include "screen/panels.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/pcx.h"
#include "screen/sound.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {
constexpr const char* TextureTop = "Gfx\\backtop.pcx";
constexpr const char* TextureBottom = "Gfx\\backbot.pcx";
constexpr int TextureTopRows = 240;
constexpr std::size_t MaxNumberText = 11;

constexpr int LightEdge = Colour::Light;
constexpr int DarkEdge = Colour::Dark;
using Colour::Black;
using Colour::PlainFill;
}  // namespace

void DrawPanel(int x1, int y1, int x2, int y2) {
  const int h = y2 - y1;
  const int w = x2 - x1;
  if (FileExists(TextureTop) && FileExists(TextureBottom)) {
    // The top picture covers the first 240 rows; taller panels go on with the bottom one.
    if (h > TextureTopRows) {
      DrawPicture(TextureTop, x1, y1, w, TextureTopRows - 1);
      DrawPicture(TextureBottom, x1, y1 + TextureTopRows, w, h - TextureTopRows);
    } else {
      DrawPicture(TextureTop, x1, y1, w, h);
    }
  } else {
    SetFillStyle(SolidFill, PlainFill);
    Bar(x1, y1, x2, y2);
  }
  RaisedEdges(x1, y1, x2, y2, LightEdge, DarkEdge);
}

void RaisedEdges(int x1, int y1, int x2, int y2, int light, int dark) {
  SetColor(light);
  Line(x1, y1, x1, y2);
  Line(x1, y1, x2, y1);
  SetColor(dark);
  Line(x2, y1, x2, y2);
  Line(x1, y2, x2, y2);
}

void CenteredText(int cx, int y, std::string_view text) {
  OutTextXY(cx - TextWidth(text) / 2, y, text);
}

void OutlinedText(int x, int y, std::string_view text, int colour, int outline) {
  const int before = GetColor();
  SetColor(outline);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) OutTextXY(x + dx, y + dy, text);
    }
  }
  SetColor(colour);
  OutTextXY(x, y, text);
  SetColor(before);
}

void SolidBar(int x1, int y1, int x2, int y2, int colour) {
  SetFillStyle(SolidFill, colour);
  Bar(x1, y1, x2, y2);
}

void SunkenBox(int x1, int y1, int x2, int y2) {
  RecessedBox(x1, y1, x2, y2, Black, LightEdge, DarkEdge);
}

void RecessedBox(int x1, int y1, int x2, int y2, int fill, int light, int dark) {
  SetFillStyle(SolidFill, fill);
  Bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  SetColor(light);
  Line(x1 + 1, y2, x2, y2);
  Line(x2, y1, x2, y2);
  SetColor(dark);
  Line(x1, y1, x2 - 1, y1);
  Line(x1, y1, x1, y2);
}

void DiscardKey() {
  // One character only: after an extended key its scan code is still waiting.
  if (KeyPressed()) {
    ReadKey();
    LastKey = 0;
  }
}

void Beep(int hz, int ms) {
  if (!SoundOn) return;
  Sound(hz);
  Delay(ms);
  NoSound();
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

std::string RealToText(Real value, int width, int decimals) {
  // The decimals are those of the real itself, not of a 64-bit copy of it.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%*.*Lf", width < 0 ? 0 : width, decimals < 0 ? 0 : decimals,
                static_cast<long double>(value));
  std::string text(buffer);
  if (text.size() > MaxNumberText) text.resize(MaxNumberText);
  return text;
}

std::string PadLeft(std::string_view text, int width) {
  std::string padded;
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    padded.assign(static_cast<std::size_t>(width) - text.size(), ' ');
  }
  padded += text;
  return padded;
}

bool FileExists(std::string_view fileName) {
  std::error_code ec;
  auto status = std::filesystem::status(HostPath(fileName), ec);
  // Only a plain file counts: a FIFO or a device in a file's place could never be read (its open
  // would wait for ever), so it is as good as missing.
  return !ec && std::filesystem::is_regular_file(status);
}

int DirectHitDamage() {
  // Worked out in the game's 16-bit integers, as every damage value is.
  return static_cast<Int>(WeaponTable[CurrentWeapon].dam * 10 + 1000);
}
