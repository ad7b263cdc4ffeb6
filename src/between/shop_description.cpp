// The shop's description panel: what the entry under the cursor is, what it does, and what kind
// of thing it is. A player sees nothing of an entry they can neither afford nor own.
#include "between/shop_description.h"

#include "between/shop_state.h"
#include "screen/graphics.h"
#include "screen/panels.h"
#include "screen/pcx.h"

namespace {

// Paints two boxes side by side from the weapon, item and type tables and changes no game state.
// ShowEntryDetails blanks both boxes, decides whether the player may see the entry, fills the
// technical box on the right and then lets DrawDescription fill the left one. Text for the left
// box passes through WrapText, and EntryTypeNumber picks the type text printed under the entry's
// own. Positions are offsets from the corners of ShopRects.Info, so the boxes move with that
// rectangle.
constexpr int LineLength = 48;
using Colour::Caption;
using Colour::Light;
constexpr int FrameColor = Colour::Label;
constexpr int UnknownColor = Colour::Green;

// Sets the colour on each call, so callers need not care which colour was used last.
void Write(int color, int x, int y, std::string_view text) {
  SetColor(color);
  OutTextXY(x, y, text);
}

// The fill stops at x2 - 161 and the technical box starts at x2 - 149, so the strip between them
// survives both clears.
void ClearDescriptionBox() {
  const ShopGeometry& g = ShopRects;
  SolidBar(g.Info.x1 + 11, g.Info.y1 + 21, g.Info.x2 - 161, g.Info.y2 - 7, Colour::Black);
}

void ClearTechnicalBox() {
  const ShopGeometry& g = ShopRects;
  SolidBar(g.Info.x2 - 149, g.Info.y1 + 21, g.Info.x2 - 11, g.Info.y2 - 7, Colour::Black);
}

// The 50 x 50 icon in the technical data box, framed.
void DrawIcon(std::string_view img) {
  const ShopGeometry& g = ShopRects;
  DrawPicture(img, g.Info.x2 - 145, g.Info.y1 + 27, 49, 49);
  // The frame follows the picture so that the picture cannot paint over its edges.
  SetColor(FrameColor);
  Rectangle(g.Info.x2 - 146, g.Info.y1 + 26, g.Info.x2 - 95, g.Info.y1 + 76);
}

// A missing picture costs only the icon here; the figures and the wording are still written,
// unlike in ItemData.
void WeaponData(int index) {
  const ShopGeometry& g = ShopRects;
  const WeaponRecord& w = WeaponTable[index];
  if (FileExists(w.img.view())) DrawIcon(w.img.view());
  const int x = g.Info.x2 - 82;
  Write(Light, x, g.Info.y1 + 34, IntToText(w.height) + " mm.");
  Write(Light, x, g.Info.y1 + 56, IntToText(w.weight) + " kg.");
  Write(Light, x, g.Info.y1 + 78, IntToText(w.diameter) + " mm.");
  const auto [first, second] = DamageWording(w.dam);
  Write(Light, g.Info.x2 - 138, g.Info.y1 + 100, first);
  Write(Light, g.Info.x2 - 138, g.Info.y1 + 110, second);
  Write(Caption, g.Info.x2 - 90, g.Info.y1 + 24, "Height:");
  Write(Caption, g.Info.x2 - 90, g.Info.y1 + 46, "Weight:");
  Write(Caption, g.Info.x2 - 90, g.Info.y1 + 68, "Diameter:");
  Write(Caption, g.Info.x2 - 146, g.Info.y1 + 90, "Warhead damage:");
}

// False when the item has no picture: then the panel stays empty.
bool ItemData(int index) {
  const ShopGeometry& g = ShopRects;
  const ItemRecord& item = ItemTable[index];
  if (!FileExists(item.img.view())) return false;
  DrawIcon(item.img.view());
  // This caption and the prerequisite below use the same two rows, so an item must not qualify for
  // both.
  if (item.class_ == ItemClassArmour) {
    Write(Caption, g.Info.x2 - 146, g.Info.y1 + 84, "Armour class:");
    Write(Light, g.Info.x2 - 138, g.Info.y1 + 94, IntToText(item.arm));
  }
  if (index == ShieldItem || index == RepairKitItem) {  // the shield and the repair kit need armour
    Write(Caption, g.Info.x2 - 146, g.Info.y1 + 84, "Prerequisite:");
    Write(Light, g.Info.x2 - 138, g.Info.y1 + 94, "Any armour.");
  }
  return true;
}

}  // namespace

// Items map straight from their class, while weapons may be moved to a special type by shots and
// damage. A missile with dam 60 and one shot is heavy; with dam 80 and three shots it is
// splitting, since the heavy case demands exactly one shot.
int EntryTypeNumber(int kind, int index) {
  if (kind != KindWeapon) return ItemTable[index].class_ + FirstItemType;
  const WeaponRecord& w = WeaponTable[index];
  int type = w.class_ + FirstWeaponType;
  // Special kinds, a later match winning.
  if (w.class_ == ClassMissile && w.shots > 1) type = TypeSplittingMissile;
  if (w.class_ == ClassLeap && w.shots > 1) type = TypeSplittingLeap;
  if (w.class_ == ClassMissile && w.dam >= 60 && w.shots == 1) type = TypeHeavyMissile;
  if (w.class_ == ClassNitro && w.shots > 1) type = TypeSplittingNitro;
  return type;
}

std::vector<std::string> WrapText(std::string_view text) {
  std::vector<std::string> lines;
  const std::size_t length = text.size();
  std::size_t start = 1;  // counted from 1, as the lines are described
  std::size_t end = LineLength;
  // Each pass cuts one line at the last blank within 48 characters and keeps that blank at the
  // line's end. With 60 characters and the last such blank at 45, the first line takes 1 to 45,
  // start becomes 46 and end 93, so the loop stops. As start is at least 1, the unsigned at cannot
  // wrap below zero in the search.
  while (length >= end) {
    std::size_t at = end;
    while (at >= start && text[at - 1] != ' ') --at;
    // A word of more than 47 characters has no blank to break after: break it at 48.
    if (at >= start) end = at;
    lines.emplace_back(text.substr(start - 1, end - start + 1));
    start = end + 1;
    end = start + LineLength - 1;
  }
  // The remainder, at most 47 characters. It is an empty line when the text is empty or the last
  // cut fell on its final character.
  lines.emplace_back(start <= length ? text.substr(start - 1) : std::string_view{});
  return lines;
}

std::pair<std::string, std::string> DamageWording(int dam) {
  struct Wording {
    int from;
    const char* first;
    const char* second;
  };
  static constexpr Wording table[] = {
      {120, "Immenesly po-", "werful."},
      {100, "Severely des-", "tructive."},
      {80, "Very damaging.", ""},
      {60, "A serious", "threat."},
      {50, "Harmful and", "threatening."},
      {40, "Very harmful.", ""},
      {30, "Harmful.", ""},
      {25, "A little more", "damaging."},
      {20, "A little dama-", "ging."},
      {15, "Very little", "damaging."},
      {10, "Hardly any da-", "mage."},
  };
  // The first row whose from is reached wins, so the table must stay in descending order: 55
  // passes over 60 and takes the row for 50.
  for (const Wording& w : table) {
    if (dam >= w.from) return {w.first, w.second};
  }
  return {"", ""};  // too weak for words
}

void DrawDescription(int kind, int index) {
  const ShopGeometry& g = ShopRects;
  const bool weapon = kind == KindWeapon;
  const std::string_view info =
      weapon ? WeaponTable[index].info1.view() : ItemTable[index].info1.view();
  const std::string_view lname =
      weapon ? WeaponTable[index].lname.view() : ItemTable[index].lname.view();

  const std::vector<std::string> lines = WrapText(info);
  // Cleared here too, so that a direct call does not write over an older text.
  ClearDescriptionBox();
  Write(Caption, g.Info.x1 + 12, g.Info.y1 + 22, lname);
  const int n = static_cast<int>(lines.size());
  for (int i = 1; i <= n; ++i) {
    Write(Light, g.Info.x1 + 20, g.Info.y1 + 22 + 10 * i, lines[static_cast<std::size_t>(i - 1)]);
  }

  const int type = EntryTypeNumber(kind, index);
  if (type < 1 || type > MaxTypes) return;  // a class the lists do not know
  const TypeRecord& t = TypeTable[type];
  // The title sits 19 pixels below the last description line: with three lines, that line is at y1
  // + 52 and the title at y1 + 71.
  const int top = g.Info.y1 + 41 + 10 * n;
  Write(Caption, g.Info.x1 + 12, top, t.Title.view());
  const std::vector<std::string> typeLines = WrapText(t.Description.view());
  for (std::size_t j = 1; j <= typeLines.size(); ++j) {
    Write(Light, g.Info.x1 + 20, top + 10 * static_cast<int>(j), typeLines[j - 1]);
  }
}

void ShowEntryDetails(int player, int kind, int index, bool owned) {
  const ShopGeometry& g = ShopRects;
  // Both boxes are cleared before any early return, so nothing of the previous entry remains.
  ClearDescriptionBox();
  ClearTechnicalBox();
  const Int cost = kind == KindWeapon ? WeaponTable[index].cost : ItemTable[index].cost;
  // A cost equal to the balance counts as affordable, the same test as in BuyEntry. The repair
  // kit's cost changes with the armour worn, so UpdateRepairKitPrice must have run for this player
  // first.
  if (cost > PlayerTable[player].MatchStats.Money && !owned) {
    Write(UnknownColor, g.Info.x2 - 148, g.Info.y1 + 22, "Unknown");
    Write(UnknownColor, g.Info.x1 + 12, g.Info.y1 + 22, "Unknown");
    return;
  }
  if (kind == KindWeapon) {
    WeaponData(index);
  } else if (!ItemData(index)) {
    return;
  }
  DrawDescription(kind, index);
}
