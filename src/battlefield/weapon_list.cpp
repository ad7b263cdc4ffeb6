// The round banner and the weapon list: pop-ups that save the battlefield under them and put it
// back when they close, so nothing underneath is redrawn.
#include "battlefield/weapon_list.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "base/rect.h"
#include "base/seats.h"
#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/pcx.h"

namespace {

constexpr const char* ListPicture = "Gfx\\weplist.pcx";
using Colour::Black;
using Colour::Dark;
using Colour::Label;
using Colour::Light;
using Colour::PlainFill;
constexpr int Highlight = Colour::Selection;
constexpr int MaxRows = 5;
constexpr int LineWidth = 35;  // characters of a description line
constexpr int MaxLines = 10;

// A screen rectangle kept on the heap while a pop-up covers it.
class SavedArea {
 public:
  // With mayFail the area is left unsaved (and the pop-up part is left out) when the memory
  // is not there.
  SavedArea(int x1, int y1, int x2, int y2, bool mayFail = false) : x_(x1), y_(y1) {
    const std::size_t size = ImageSize(x1, y1, x2, y2);
    if (mayFail) {
      buffer_.reset(new (std::nothrow) std::uint8_t[size]);
    } else {
      buffer_ = std::make_unique<std::uint8_t[]>(size);
    }
    if (buffer_) GetImage(x1, y1, x2, y2, buffer_.get());
  }
  bool saved() const { return buffer_ != nullptr; }
  void Restore() const {
    if (buffer_) PutImage(x_, y_, buffer_.get(), NormalPut);
  }

 private:
  int x_, y_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

void Write(int x, int y, int colour, std::string_view text) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

// The list's and the description's background: the picture, or a plain fill without it.
void Background(int x1, int y1, int x2, int y2) {
  if (FileExists(ListPicture)) {
    DrawPicture(ListPicture, x1, y1, x2 - x1, y2 - y1);
  } else {
    SolidBar(x1, y1, x2, y2, PlainFill);
  }
  RaisedEdges(x1, y1, x2, y2, Light, Dark);
}

struct ListState {
  Rect list;  // the list window
  Rect info;  // the description window below it
  int n;      // visible rows
  int first, last;
  bool described;
};

void DrawList(ListState& s, int sel) {
  const PlayerRecord& p = PlayerTable[CurrentPlayer];
  if (sel < s.first) {
    s.first = sel;
    s.last = sel + s.n - 1;
  }
  if (sel > s.last) {
    s.last = sel;
    s.first = sel - s.n + 1;
  }
  for (int i = s.first; i <= s.last; ++i) {
    const int r = i - s.first + 1;
    const int top = s.list.y1 + 10 * r;
    SetFillStyle(SolidFill, i == sel ? Highlight : Black);
    Bar(s.list.x1 + 9, top + 9, s.list.x2 - 9, top + 18);
    const InventorySlot& slot = p.Inventory[i];
    Write(s.list.x1 + 10, top + 10, Light, WeaponTable[slot.Weapon].lname.view());
    const int shown = slot.Count == UnlimitedCount ? 99 : slot.Count;
    Write(s.list.x2 - 35, top + 10, Light, PadLeft(IntToText(shown), 2));
  }
  if (s.first > 1) Write(s.list.x2 - 18, s.list.y1 + 20, PlainFill, std::string(1, '\x1e'));
  if (s.last < p.SlotCount) {
    Write(s.list.x2 - 18, s.list.y1 + 60, PlainFill, std::string(1, '\x1f'));
  }

  if (!s.described) return;
  const WeaponRecord& weapon = WeaponTable[p.Inventory[sel].Weapon];
  const std::vector<std::string> lines = SplitDescription(weapon.info1.view());
  SetFillStyle(SolidFill, Black);
  Bar(s.info.x1 + 9, s.info.y1 + 19, s.info.x2 - 67, s.info.y2 - 9);
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    Write(s.info.x1 + 10, s.info.y1 + 10 * static_cast<int>(k) + 10, Light, lines[k - 1]);
  }
  // The picture box is not cleared: a weapon without a picture leaves the last one in place.
  if (!weapon.img.empty() && FileExists(weapon.img.view())) {
    DrawPicture(weapon.img.view(), s.info.x2 - 59, s.info.y1 + 19, 49, 49);
  }
}

}  // namespace

std::vector<std::string> SplitDescription(std::string_view text) {
  std::vector<std::string> lines;
  const int length = static_cast<int>(text.size());
  // Positions count from 1 as the lines are described: a line runs start ... end.
  int start = 1;
  int end = LineWidth;
  while (length >= end && static_cast<int>(lines.size()) < MaxLines) {
    int cut = end;
    while (cut >= start && text[static_cast<std::size_t>(cut - 1)] != ' ') --cut;
    if (cut < start) cut = end;  // a run without a space is broken after 35 characters
    lines.emplace_back(text.substr(static_cast<std::size_t>(start - 1),
                                   static_cast<std::size_t>(cut - start + 1)));
    start = cut + 1;
    end = start + LineWidth - 1;
  }
  // The last line takes the rest; text past the tenth line is not shown.
  if (static_cast<int>(lines.size()) < MaxLines) {
    lines.emplace_back(start <= length ? text.substr(static_cast<std::size_t>(start - 1))
                                       : std::string_view{});
  }
  return lines;
}

void ShowRoundBanner() {
  const int x1 = GetMaxX() / 2 - 57;
  const int y1 = GetMaxY() / 2 - 8;
  const int x2 = x1 + 114;
  const int y2 = y1 + 14;
  SavedArea under(x1, y1, x2, y2);
  DrawPanel(x1, y1, x2, y2);
  // Always 13 characters: one blank fewer once the round has two digits.
  const std::string text =
      std::string(CurrentRound <= 9 ? "R O U N D   " : "R O U N D  ") + IntToText(CurrentRound);
  Write(x1 + 7, y1 + 5, Label, text);
  Write(x1 + 6, y1 + 4, Light, text);
  {
    KeyMomentScope banner(KeyMoment::Banner);
    LastKey = ReadKey();
  }
  under.Restore();
}

void ShowWeaponList() {
  PlayerRecord& p = PlayerTable[CurrentPlayer];
  DrawCannon(CurrentPlayer, Light);

  const int w = GetMaxX();
  ListState s{};
  s.n = p.SlotCount < MaxRows ? p.SlotCount : MaxRows;
  s.list.x1 = w - 360;
  s.list.y1 = 20;
  s.list.x2 = w - 4;
  s.list.y2 = s.list.y1 + 27 + 10 * s.n;
  SavedArea listArea(s.list.x1, s.list.y1, s.list.x2, s.list.y2);
  Background(s.list.x1, s.list.y1, s.list.x2, s.list.y2);
  Write(s.list.x1 + 3, s.list.y1 + 4, Label, "Weapon list:");
  SunkenBox(s.list.x1 + 8, s.list.y1 + 18, s.list.x2 - 8, s.list.y1 + 19 + 10 * s.n);

  s.info.x1 = w - 360;
  s.info.y1 = s.list.y1 + 10 * s.n + 31;
  s.info.x2 = w - 4;
  s.info.y2 = s.info.y1 + 77;
  // The description panel is a luxury: without memory to save what it covers it stays away.
  SavedArea descriptionArea(s.info.x1, s.info.y1, s.info.x2, s.info.y2, true);
  s.described = descriptionArea.saved();
  if (s.described) {
    Background(s.info.x1, s.info.y1, s.info.x2, s.info.y2);
    Write(s.info.x1 + 3, s.info.y1 + 4, Label, "Description:");
    SunkenBox(s.info.x1 + 8, s.info.y1 + 18, s.info.x2 - 66, s.info.y2 - 8);
    SunkenBox(s.info.x2 - 60, s.info.y1 + 18, s.info.x2 - 8, s.info.y2 - 8);
  }

  int sel = p.SelectedSlot;
  const int half = RoundHalfEven(s.n / 2.0);
  s.first = sel - half;
  s.last = sel + half;
  if (s.first < 1) {
    s.first = 1;
    s.last = s.n;
  }
  if (s.last > p.SlotCount) {
    s.last = p.SlotCount;
    s.first = p.SlotCount - s.n + 1;
  }
  DrawList(s, sel);

  for (;;) {
    LastKey = ReadKey();
    const std::uint8_t key = LastKey;
    if (key == KeyEsc || key == KeyEnter || key == KeyTab || key == KeySpace) break;
    if (key == ScanDown) {
      Beep(400, 2);
      if (++sel > p.SlotCount) {
        sel = p.SlotCount;
      } else {
        DrawList(s, sel);
      }
    } else if (key == ScanUp) {
      Beep(400, 2);
      if (--sel < 1) {
        sel = 1;
      } else {
        DrawList(s, sel);
      }
    } else if (key == ScanHome) {
      sel = 1;
      DrawList(s, sel);
    } else if (key == ScanEnd) {
      sel = p.SlotCount;
      DrawList(s, sel);
    } else if (key == ScanPgDn) {
      Beep(450, 2);
      sel += s.n;
      if (sel > p.SlotCount) sel = p.SlotCount;
      DrawList(s, sel);
    } else if (key == ScanPgUp) {
      Beep(450, 2);
      sel -= s.n;
      if (sel < 1) sel = 1;
      DrawList(s, sel);
    }
  }

  if (LastKey != KeyEsc) {
    p.SelectedSlot = static_cast<Int>(sel);
    CurrentWeapon = p.Inventory[sel].Weapon;
    DrawStatusBar("Weapon");
    DrawStatusBar(WeaponTable[CurrentWeapon].class_ == ClassGuiding ? "Guidiance" : "NotGuidiance");
  }
  Beep(200, 4);
  listArea.Restore();
  descriptionArea.Restore();
}
