// The main menu and the about box, laid out for a 640 x 480 area at the centre of the screen.
#include "shell/main_menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/pcx.h"

namespace {
// Colours of the menu palette.
constexpr int BoxFill = 242;
constexpr int BoxLight = 243;
constexpr int EntryText = 244;  // also the dark inner edge and the about box's texts
constexpr int EntryBack = 245;  // also the inner panel
constexpr int EntryHighlight = 246;
constexpr int Shadow = 251;  // also the title and the version text
constexpr int DarkEdge = 252;

constexpr const char* MenuPalette = "Gfx\\menu.pal";
constexpr const char* BackgroundTop = "Gfx\\menutop.pcx";
constexpr const char* BackgroundBottom = "Gfx\\menubot.pcx";
constexpr const char* BoxPicture = "Gfx\\menuback.pcx";

constexpr int EntryCount = MenuQuit;
constexpr std::string_view Entries[EntryCount] = {"Start Game", "Options", "About", "Quit"};

// A box of the menu picture (or plain fill without it), light edges top and left, dark ones
// bottom and right.
void MenuBox(int x1, int y1, int x2, int y2) {
  if (FileExists(BoxPicture)) {
    DrawPicture(BoxPicture, x1, y1, x2 - x1, y2 - y1);
  } else {
    SolidBar(x1, y1, x2, y2, BoxFill);
  }
  RaisedEdges(x1, y1, x2, y2, BoxLight, DarkEdge);
}
}  // namespace

void InsetPanel(int x1, int y1, int x2, int y2) {
  RecessedBox(x1, y1, x2, y2, EntryBack, EntryText, DarkEdge);
}

void RunMainMenu(Int& menuChoice) {
  const int cx = GetMaxX() / 2;
  const int cy = GetMaxY() / 2;
  // Back from the about box the menu is painted over it as it stands, without a fade.
  const bool fade = menuChoice != MenuAbout;

  ClearViewPort();
  LoadPalette(MenuPalette);
  if (fade) HidePalette(FadePalette);

  if (FileExists(BackgroundTop) && FileExists(BackgroundBottom)) {
    DrawPicture(BackgroundTop, cx - 319, cy - 240, 639, 239);
    DrawPicture(BackgroundBottom, cx - 319, cy, 639, 239);
  }

  // The border of the 640 x 480 area.
  SetColor(Shadow);
  Line(cx - 319, cy + 240, cx + 320, cy + 240);
  Line(cx + 320, cy - 239, cx + 320, cy + 239);
  SetColor(DarkEdge);
  Line(cx - 319, cy - 239, cx + 320, cy - 239);
  Line(cx - 319, cy - 239, cx - 319, cy + 240);

  SetColor(Shadow);
  OutTextXY(cx + 286, cy + 230, "v" + RealToText(Version, 0, 1));

  const int x1 = cx - 80;
  const int y1 = cy - 70;
  const int x2 = x1 + 159;
  const int y2 = y1 + 193;
  SolidBar(x1 + 2, y1 + 2, x2 + 2, y2 + 2, Shadow);
  MenuBox(x1, y1, x2, y2);
  SetColor(Shadow);
  OutTextXY(cx - 68, y1 + 10, "M A I N   M E N U");
  InsetPanel(x1 + 16, y1 + 32, x2 - 16, y2 - 16);

  if (fade) FadeIn(1, FadePalette);

  for (;;) {
    for (int i = 1; i <= EntryCount; ++i) {
      const int top = y1 + 30 * i;
      SolidBar(x1 + 19, top + 23, x2 - 20, top + 35, i == menuChoice ? EntryHighlight : EntryBack);
      const std::string_view entry = Entries[i - 1];
      const int left = cx - TextWidth(entry) / 2;
      // The shadow is in the entry background's colour, so it shows only on the highlight.
      SetColor(EntryBack);
      OutTextXY(left + 2, top + 27, entry);
      SetColor(EntryText);
      OutTextXY(left, top + 25, entry);
    }

    do {
      LastKey = ReadKey();
    } while (LastKey == ExtendedKey);  // the 0 in front of an extended key

    if (LastKey == ScanUp) {
      menuChoice = static_cast<Int>(menuChoice == 1 ? EntryCount : menuChoice - 1);
    } else if (LastKey == ScanDown) {
      menuChoice = static_cast<Int>(menuChoice == EntryCount ? 1 : menuChoice + 1);
    } else if (LastKey == KeyEnter) {
      break;
    } else if (LastKey == KeyEsc) {
      menuChoice = MenuQuit;
      break;
    }
  }
  LastKey = 0;
}

void ShowAbout() {
  const int cx = GetMaxX() / 2;
  const int cy = GetMaxY() / 2;
  const int x1 = cx - 150;
  const int y1 = cy - 70;
  const int x2 = x1 + 300;
  const int y2 = cy + 70;

  MenuBox(x1, y1, x2, y2);
  InsetPanel(x1 + 8, y1 + 8, x2 - 8, y2 - 8);

  SetColor(EntryText);
  CenteredText(cx, y1 + 10, "B R U N O K   G O R V E X  v1.0");
  CenteredText(cx, y1 + 30, "A game by");
  CenteredText(cx, y1 + 40, "The Brunok Gorvex team");

  OutTextXY(x1 + 10, y1 + 60, "For everyone who ever crowded");
  OutTextXY(x1 + 10, y1 + 70, "around one keyboard to argue about");
  OutTextXY(x1 + 10, y1 + 80, "the wind, the angle and the luck.");
  CenteredText(cx, y1 + 100, "This one is for you.");
  CenteredText(cx, y1 + 110, "Aim high and fire true!");

  LastKey = ReadKey();
}
