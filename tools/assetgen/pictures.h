#pragma once
// The pictures of the game, each painted in full colour and later reduced to its palette.
#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace art {

// --- palettes ---
// The game palette: the 6 x 6 x 6 colour cube on 0 ... 215 (36r + 6g + b), steel greys, olive,
// the fire ramp 236 ... 245 of the explosions, brass and gunmetal.
Rgb8Palette GamePalette();
// The menu palette: black at 0, the box colours of the main menu at 242 ... 246, 251 and 252,
// and every other entry (but 255, which is never loaded) chosen for the colours of the art.
Rgb8Palette MenuPalette(const std::vector<const Canvas*>& art);
// Entries a picture may use: all but 255, which a palette file cannot set.
std::array<bool, 256> PictureEntries();
// Entries a panel texture may use: the awards screen rewrites 1 ... 79 of the game palette for
// its fireworks and still draws panels, so their texture keeps to 80 ... 254.
std::array<bool, 256> PanelEntries();

namespace menu {
constexpr int BoxFill = 242, BoxLight = 243, EntryText = 244, InnerPanel = 245, Highlight = 246;
constexpr int TitleText = 251, DarkEdge = 252;
}  // namespace menu

// --- the main menu ---
Canvas PaintTitleScene();  // 640 x 480: cut into menutop and menubot
Canvas PaintMenuPlate();   // 301 x 194: the menu box and the about box

// --- game screens ---
Canvas PaintPanelTexture(int width, int height, std::uint32_t seed);  // backtop, backbot
Canvas PaintFrame();                  // 637 x 236, repeats downwards every 235 rows
Canvas PaintStatusBar();              // 1280 x 17
Canvas PaintWeaponList();             // 357 x 140
Canvas PaintArrow(bool pointsRight);  // 19 x 19

// --- icons ---
enum class IconKind { Weapon, Item };
struct IconRecord {
  IconKind kind = IconKind::Weapon;
  int number = 0;         // record number in its list
  std::string name;       // name= (tells look-alike weapons apart)
  std::string className;  // class= as written
  std::string file;       // img= as written
  int dam = 0, shots = 0, leaps = 0, arm = 0;
};
// The icons a list asks for: every record with an img= line, in the order of the list. Tolerant:
// blank lines, LF or CR LF, unknown keys and bad numbers are all taken as they come.
std::vector<IconRecord> ReadIconList(const std::string& text, IconKind kind);
Canvas PaintIcon(const IconRecord& icon);  // 50 x 50

}  // namespace art
