// The shop screen between rounds: two lists side by side, "Items for sale" and "Inventory", one of
// them active, the description panel below, and the players served one after another until one
// of them says that all are finished.
#include "between/shop.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/game_state.h"
#include "base/keys.h"
#include "base/seats.h"
#include "between/shop_description.h"
#include "between/shop_rules.h"
#include "between/shop_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/pcx.h"

// Runs the shop between rounds. RunShop prepares the palette, positions, catalogue and fixed frame
// once, then hands the players to ServeTurn in a circle until ShopDone is set. ServeTurn reads a
// key at a time: MoveCursor takes the cursor keys, and the rest switch lists, trade at the cursor
// or try to leave. Cursors, windows and row counts live in the shared ShopState, and the list
// drawing scrolls the windows itself before it paints, so callers just move a cursor and redraw.
// ComputeShopRects must run before any of the drawing, which takes its positions from ShopRects.
ShopGeometry ShopRects;

namespace {

constexpr const char* ShopTitle = "P U R C H A S E / S E L L   I T E M S";
constexpr const char* FramePicture = "Gfx\\frame.pcx";
constexpr const char* LeftArrow = "Gfx\\l_arrow.pcx";
constexpr const char* RightArrow = "Gfx\\r_arrow.pcx";

using Colour::Label;
using Colour::Light;
constexpr int Unaffordable = Colour::Dark;
constexpr int Selected = Colour::Selection;
constexpr int ScrollMark = Colour::PlainFill;
constexpr int HeaderStripe = Colour::DarkBlue;

std::string Mark(char c) { return std::string(1, c); }

// A column head with its shadow one pixel right of and below it (or wherever the caller says).
void ColumnHead(int x, int y, int shadowX, int shadowY, const char* text) {
  // The shadow goes first, so that the light text covers it where the two overlap.
  SetColor(Colour::Black);
  OutTextXY(shadowX, shadowY, text);
  SetColor(Light);
  OutTextXY(x, y, text);
}

// Widens the inventory window to InvPage rows and keeps it within rows 1 ... InvCount; the
// list's scrolling rule then brings the cursor into view.
void FitInventoryWindow() {
  ShopStateRecord& s = ShopState;
  // For example, InvTop 5 and InvPage 10 with InvCount 12 give InvBottom 14, which is past the
  // end, so the window slides back to rows 3 ... 12.
  s.InvBottom = static_cast<Int>(s.InvTop + s.InvPage - 1);
  if (s.InvBottom > s.InvCount) {
    s.InvBottom = s.InvCount;
    s.InvTop = static_cast<Int>(s.InvBottom - s.InvPage + 1);
  }
  // Reached when the page is longer than the list: InvPage 8 with InvCount 7 slides InvTop to 0,
  // and the window becomes 1 ... 8. Its last row does not exist, so whoever draws must also stop
  // at InvCount.
  if (s.InvTop < 1) {
    s.InvTop = 1;
    s.InvBottom = s.InvPage;
  }
}

// Moves a list window so that the cursor is inside it.
void ScrollToCursor(Int cursor, Int& top, Int& bottom, int page) {
  // The window moves no further than needed: a cursor above it becomes the top row, one below it
  // the bottom row. With a page of 10 and rows 1 ... 10 shown, cursor 11 gives rows 2 ... 11. The
  // results go straight into ShopState through the references.
  if (cursor < top) {
    top = cursor;
    bottom = static_cast<Int>(cursor + page - 1);
  }
  if (cursor > bottom) {
    bottom = cursor;
    top = static_cast<Int>(cursor - page + 1);
  }
}

// The cursor keys move the active list's cursor; false when the key is not one of them.
bool MoveCursor(std::uint8_t key, int player) {
  ShopStateRecord& s = ShopState;
  // A reference, so the steps below change the cursor in ShopState that the drawing reads.
  Int& cursor = s.SaleActive ? s.SaleCursor : s.InvCursor;
  const Int last = s.SaleActive ? s.SaleCount : s.InvCount;
  const Int page = s.SaleActive ? s.SalePage : s.InvPage;
  switch (key) {
    case ScanDown:
      Beep(400, 2);
      // At the end of the list the key still counts as handled, but the redraw is skipped because
      // nothing moved.
      if (cursor >= last) return true;
      ++cursor;
      break;
    case ScanUp:
      Beep(400, 2);
      if (cursor <= 1) return true;
      --cursor;
      break;
    case ScanHome: cursor = 1; break;
    case ScanEnd: cursor = last; break;
    case ScanPgDn:
      Beep(450, 2);
      // The sum is an int while last is an Int, so the template type is spelled out. From cursor 3
      // with a page of 17 and 12 rows, the cursor stops at 12.
      cursor = static_cast<Int>(std::min<int>(cursor + page, last));
      break;
    case ScanPgUp:
      Beep(450, 2);
      cursor = static_cast<Int>(std::max(cursor - page, 1));
      break;
    default: return false;
  }
  if (s.SaleActive) {
    DrawSaleList(player);
  } else {
    DrawInventoryList(player);
  }
  return true;
}

// The size is the distance in pixels between opposite corners. The lines are views of string
// literals, so they outlive the box.
struct BoxText {
  int width, height;
  std::array<std::string_view, 3> lines;  // unused lines stay empty
};

BoxText BoxOf(ShopBox box) {
  switch (box) {
    case ShopBox::NoRoom:
      return {300,
              40,
              {"There is no more room for this", "particular item.",
               "Don't you think you have enough? :)"}};
    case ShopBox::Shield:
      return {260, 30, {"You need to either sell your", "mag.shield or buy some armour."}};
    case ShopBox::BetterArmour:
      return {420,
              40,
              {"You already have a better armour than that.",
               "If its broken then try to buy a Armour Repair Kit.",
               "Or you could just sell the old one."}};
    case ShopBox::NeedArmour:
      return {320, 30, {"You need armour to buy this item.", "See item description for details."}};
  }
  // Reached just by a value outside the four cases above; it keeps every path returning something.
  return {0, 0, {}};
}

// A raised box centred on the screen with its lines, over a saved piece of the screen; wait()
// reads the answer, then the screen is put back.
template <class Wait>
auto ShowBox(const BoxText& text, Wait wait) {
  const int W = GetMaxX() / 2;
  const int H = GetMaxY() / 2;
  const int x1 = W - text.width / 2;
  const int y1 = H - text.height / 2;
  const int x2 = x1 + text.width;
  const int y2 = y1 + text.height;
  // The buffer is sized for exactly the rectangle that GetImage copies, and the copy must be taken
  // before DrawPanel paints over it.
  std::unique_ptr<unsigned char[]> saved(new unsigned char[ImageSize(x1, y1, x2, y2)]);
  GetImage(x1, y1, x2, y2, saved.get());
  DrawPanel(x1, y1, x2, y2);
  // Counts the lines actually drawn, so empty entries take no height: two lines stand at y1 + 6
  // and y1 + 16.
  int i = 0;
  for (std::string_view line : text.lines) {
    if (line.empty()) continue;
    const int x = W - TextWidth(line) / 2;
    const int y = y1 + 6 + 10 * i;
    SetColor(Colour::Black);
    OutTextXY(x + 1, y + 1, line);
    SetColor(Light);
    OutTextXY(x, y, line);
    ++i;
  }
  // The return type follows the callable: a key from ShowShopMessage, a bool from AskAllFinished.
  // The answer is held until the screen has been put back.
  auto answer = wait();
  PutImage(x1, y1, saved.get(), NormalPut);
  return answer;
}

// The box that tells the player why nothing happened; none for what passes in silence.
std::optional<ShopBox> BoxFor(ShopOutcome outcome) {
  switch (outcome) {
    case ShopOutcome::NoRoom: return ShopBox::NoRoom;
    case ShopOutcome::BetterArmourWorn: return ShopBox::BetterArmour;
    case ShopOutcome::NeedArmour: return ShopBox::NeedArmour;
    case ShopOutcome::ShieldWithoutArmour: return ShopBox::Shield;
    default: return std::nullopt;
  }
}

// Both lists after a purchase or a paying sale, with the new balance: the for-sale list last, as
// it is the active one after a purchase and it shows the new balance's colours after a sale.
void RedrawAfterTrade(int player) {
  Beep(450, 2);
  DrawPlayerStrip(player);
  FitInventoryWindow();
  DrawInventoryList(player);
  DrawSaleList(player);
}

// Buys the entry under the for-sale cursor, then brings the inventory's row count and page length
// into line with the player's record before anything is redrawn.
void BuyUnderCursor(int player) {
  ShopStateRecord& s = ShopState;
  const Int kind = CatalogueEntryAt(s.SaleCursor).Kind;
  // Read before BuyEntry, as comparing it with the count afterwards is how a new weapon slot is
  // recognised.
  const Int slotsBefore = PlayerTable[player].SlotCount;
  const ShopOutcome outcome = BuyEntry(player, s.SaleCursor);
  if (outcome == ShopOutcome::NotOffered || outcome == ShopOutcome::CannotAfford) return;
  // A refusal with a message does not return here. The code below works from the player's record,
  // so an unchanged record leaves the counts alone, and the final test skips the redraw.
  if (const auto box = BoxFor(outcome)) ShowShopMessage(*box);
  // A new weapon slot is one more row; an item may add its row (the page grows up to 17 rows).
  if (kind == KindWeapon) {
    // More of a weapon that already has a slot leaves SlotCount as it was, and no row is added.
    if (PlayerTable[player].SlotCount > slotsBefore) {
      ++s.InvCount;
      if (s.InvPage < InventoryPageMax) ++s.InvPage;
    }
  } else {
    // An item purchase need not add a row, so the rows are counted afresh instead of being
    // incremented.
    s.InvCount = InventoryRowCount(player);
    if (s.InvCount > s.InvPage && s.InvPage < InventoryPageMax) {
      s.InvPage = static_cast<Int>(std::min<int>(s.InvCount, InventoryPageMax));
    }
  }
  if (outcome == ShopOutcome::Bought) RedrawAfterTrade(player);
}

void SellUnderCursor(int player) {
  ShopStateRecord& s = ShopState;
  const ShopOutcome outcome = SellEntry(player, s.InvCursor);
  if (outcome == ShopOutcome::NothingToSell) return;
  s.InvCount = InventoryRowCount(player);
  // Selling away the last row would leave the cursor past the end: cursor 8 with 7 rows left
  // becomes 7. The page is shortened in the same way, and both must be done before the list is
  // drawn.
  if (s.InvCursor > s.InvCount) s.InvCursor = s.InvCount;
  if (s.InvPage > s.InvCount) s.InvPage = s.InvCount;
  // A sale that pays nothing redraws nothing: the change shows at the next redraw.
  if (outcome == ShopOutcome::Sold) RedrawAfterTrade(player);
}

// ShopState is shared by all players, so a turn begins by resetting both cursors and windows;
// otherwise the previous player's positions would apply to this player's inventory.
void StartTurn(int player) {
  ShopStateRecord& s = ShopState;
  // Set before DrawListArrow, which picks its picture by this flag.
  s.SaleActive = 1;
  DrawListArrow();

  DrawPlayerStrip(player);
  // Must come before the inventory is counted and drawn, since the rows after the weapon slots are
  // read from InventoryExtras.
  BeginShopTurn(player);  // the extra rows and the repair kit's price
  s.InvCount = InventoryRowCount(player);
  s.InvPage = static_cast<Int>(std::min<int>(InventoryPageMax, s.InvCount));
  s.InvCursor = 1;
  s.InvTop = 1;
  s.InvBottom = s.InvPage;
  DrawInventoryList(player);

  s.SaleCursor = 1;
  s.SaleTop = 1;
  s.SaleBottom = SaleListPage;
  DrawSaleList(player);
}

void ServeTurn(int player) {
  ShopStateRecord& s = ShopState;
  StartTurn(player);
  do {
    LastKey = ReadKey();
    // In a do loop, continue goes to the condition at the bottom, not straight to the next
    // ReadKey.
    if (MoveCursor(LastKey, player)) continue;
    switch (LastKey) {
      case ScanRight:
        s.SaleActive = 0;
        DrawListArrow();
        // The list losing the focus is redrawn to remove its highlight; the one gaining it then
        // draws its own highlight and fills the description panel.
        DrawSaleList(player);
        DrawInventoryList(player);
        break;
      case ScanLeft:
        s.SaleActive = 1;
        DrawListArrow();
        DrawInventoryList(player);
        DrawSaleList(player);
        break;
      case KeyEnter: TradeAtCursor(player); break;
      case KeySpace:
        // A refused Space has to be wiped, or the loop condition would still see KeySpace and end
        // the turn.
        if (!MayLeaveTurn(player)) LastKey = 0;
        break;
      case KeyEsc:
        if (MayLeaveTurn(player)) {
          // Yes ends this turn and, through ShopDone, the whole shop. No leaves the same player in
          // the turn, because KeyEsc by itself does not satisfy the loop condition.
          s.ShopDone = AskAllFinished() ? 1 : 0;
        } else {
          LastKey = 0;
        }
        break;
      default: break;
    }
  } while (LastKey != KeySpace && !s.ShopDone);
}

}  // namespace

// Everything is placed from the screen centre. With GetMaxX() 639 and GetMaxY() 479 the centre is
// 319, 239, the lists panel spans 40, 40 to 600, 300 and the description panel runs from y 309 to
// 455. That panel hangs from the bottom of the lists and the hint from the bottom of that panel,
// so a change in the lists' height moves both.
void ComputeShopRects() {
  ShopGeometry& g = ShopRects;
  g.W = GetMaxX() / 2;
  g.H = GetMaxY() / 2;
  g.Lists.x1 = g.W - 279;
  g.Lists.y1 = g.H - 199;
  g.Lists.x2 = g.Lists.x1 + 560;
  g.Lists.y2 = g.Lists.y1 + 260;
  g.Info.x1 = g.W - 279;
  g.Info.y1 = g.Lists.y2 + 9;
  g.Info.x2 = g.Info.x1 + 560;
  g.Info.y2 = g.Info.y1 + 146;
  const int t = TextWidth(ShopTitle) / 2;
  g.Title.x1 = g.W - t - 32;
  g.Title.y1 = g.H - 230;
  g.Title.x2 = g.W + t + 32;
  g.Title.y2 = g.H - 210;
  g.Hint.x1 = g.W - 250;
  g.Hint.y1 = g.Info.y2 + 5;
  g.Hint.x2 = g.W + 250;
  g.Hint.y2 = g.Info.y2 + 21;
}

void TradeAtCursor(int player) {
  if (ShopState.SaleActive) {
    BuyUnderCursor(player);
  } else {
    SellUnderCursor(player);
  }
}

// Space and Esc both pass through here. Any outcome but MayLeave keeps the player in the shop, and
// the reason, if it has a box, has been shown by the time this returns.
bool MayLeaveTurn(int player) {
  const ShopOutcome outcome = LeaveTurn(player);
  if (const auto box = BoxFor(outcome)) ShowShopMessage(*box);
  return outcome == ShopOutcome::MayLeave;
}

void ShowShopMessage(ShopBox box) {
  // The key that closes the box is dropped rather than stored in LastKey, so it does not act on
  // the shop as well.
  ShowBox(BoxOf(box), [] { return ReadKey(); });
}

// Other keys are ignored and the box stays up until there is an answer; Esc counts as no.
bool AskAllFinished() {
  const BoxText question{140, 30, {"Are all players", "finished (y/n)?"}};
  return ShowBox(question, [] {
    for (;;) {
      const std::uint8_t key = ReadKey();
      if (key == 'y' || key == 'Y') return true;
      if (key == 'n' || key == 'N' || key == KeyEsc) return false;
    }
  });
}

void DrawShopFrame() {
  const ShopGeometry& g = ShopRects;
  const int t = TextWidth(ShopTitle) / 2;
  DrawPanel(g.Title.x1, g.Title.y1, g.Title.x2, g.Title.y2);
  SetColor(Label);
  OutTextXY(g.W - t, g.H - 223, ShopTitle);

  // The panels come before the sunken boxes and texts that lie on them, since each call paints
  // over what is already there.
  DrawPanel(g.Lists.x1, g.Lists.y1, g.Lists.x2, g.Lists.y2);
  DrawPanel(g.Info.x1, g.Info.y1, g.Info.x2, g.Info.y2);
  SunkenBox(g.Lists.x1 + 270, g.Lists.y1 + 120, g.Lists.x1 + 290, g.Lists.y1 + 140);  // the arrow
  SunkenBox(g.W - 109, g.Lists.y1 + 14, g.W + 109, g.Lists.y1 + 24);  // the player strip

  DrawPanel(g.Hint.x1, g.Hint.y1, g.Hint.x2, g.Hint.y2);
  SetColor(Label);
  CenteredText(g.W, g.Info.y2 + 9, "Press space for next player or ESC to continue game.");

  OutTextXY(g.W - 107, g.Lists.y1 + 6, "Name");
  OutTextXY(g.W + 52, g.Lists.y1 + 6, "Balance");
  OutTextXY(g.Lists.x1 + 10, g.Lists.y1 + 30, "Items for sale");
  OutTextXY(g.Lists.x2 - 260, g.Lists.y1 + 30, "Inventory");
  OutTextXY(g.Lists.x1 + 12, g.Lists.y1 + 246, "Press enter to buy item.");
  OutTextXY(g.Lists.x2 - 257, g.Lists.y1 + 246, "Press enter to sell item.");

  SunkenBox(g.Lists.x1 + 10, g.Lists.y1 + 40, g.Lists.x1 + 260, g.Lists.y1 + 242);   // for sale
  // Ends 20 pixels higher than the for-sale box to leave room for the separate armour line below
  // it.
  SunkenBox(g.Lists.x2 - 260, g.Lists.y1 + 40, g.Lists.x2 - 10, g.Lists.y1 + 222);   // inventory
  SunkenBox(g.Lists.x2 - 260, g.Lists.y1 + 230, g.Lists.x2 - 10, g.Lists.y1 + 242);  // armour line

  SolidBar(g.Lists.x1 + 11, g.Lists.y1 + 41, g.Lists.x1 + 259, g.Lists.y1 + 50, HeaderStripe);
  SolidBar(g.Lists.x2 - 259, g.Lists.y1 + 41, g.Lists.x2 - 11, g.Lists.y1 + 50, HeaderStripe);
  const int hy = g.Lists.y1 + 42;
  ColumnHead(g.Lists.x1 + 12, hy, g.Lists.x1 + 13, hy + 1, "Item");
  ColumnHead(g.Lists.x1 + 190, hy, g.Lists.x1 + 189, hy + 1, "#");  // its shadow falls to the left
  ColumnHead(g.Lists.x1 + 216, hy, g.Lists.x1 + 217, hy + 1, "Cost");
  ColumnHead(g.Lists.x2 - 258, hy, g.Lists.x2 - 257, hy + 1, "Item");
  ColumnHead(g.Lists.x2 - 81, hy, g.Lists.x2 - 80, hy + 1, "#");
  ColumnHead(g.Lists.x2 - 61, hy, g.Lists.x2 - 60, hy + 1, "Value");

  SetColor(Label);
  OutTextXY(g.Info.x1 + 10, g.Info.y1 + 8, "Description");
  OutTextXY(g.Info.x2 - 150, g.Info.y1 + 8, "Technical data");
  SunkenBox(g.Info.x1 + 10, g.Info.y1 + 18, g.Info.x2 - 160, g.Info.y2 - 6);
  SunkenBox(g.Info.x2 - 150, g.Info.y1 + 18, g.Info.x2 - 10, g.Info.y2 - 6);
}

void DrawPlayerStrip(int player) {
  const ShopGeometry& g = ShopRects;
  const PlayerRecord& p = PlayerTable[player];
  // Wipes the old name and balance first, because drawing text does not clear what was under it.
  SolidBar(g.W - 108, g.Lists.y1 + 15, g.W + 108, g.Lists.y1 + 23, Colour::Black);
  SetColor(p.Color);
  OutTextXY(g.W - 107, g.Lists.y1 + 16, p.Name.view());
  SetColor(Light);
  OutTextXY(g.W + 36, g.Lists.y1 + 16, PadLeft(IntToText(p.MatchStats.Money), 9));
}

void DrawListArrow() {
  // Both pictures are required: with just one of them, the arrow could not change when the active
  // list does.
  if (!FileExists(LeftArrow) || !FileExists(RightArrow)) return;
  const ShopGeometry& g = ShopRects;
  DrawPicture(ShopState.SaleActive ? RightArrow : LeftArrow, g.Lists.x1 + 271, g.Lists.y1 + 121, 18,
              18);
}

void DrawSaleList(int player) {
  const ShopGeometry& g = ShopRects;
  ShopStateRecord& s = ShopState;
  ScrollToCursor(s.SaleCursor, s.SaleTop, s.SaleBottom, s.SalePage);
  const Long balance = PlayerTable[player].MatchStats.Money;
  for (int r = s.SaleTop; r <= s.SaleBottom; ++r) {
    // Rows are 10 pixels apart, so the third visible row stands at Lists.y1 + 73.
    const int y = g.Lists.y1 + 53 + 10 * (r - s.SaleTop);
    SolidBar(g.Lists.x1 + 13, y - 1, g.Lists.x1 + 257, y + 7,
             r == s.SaleCursor && s.SaleActive ? Selected : Colour::Black);
    const CatalogueEntry& e = ShopCatalogue[r];
    const Int cost = EntryCost(e);
    // A price equal to the balance still shows as affordable.
    SetColor(cost > balance ? Unaffordable : Light);
    if (e.Kind == KindWeapon) {
      const WeaponRecord& w = WeaponTable[e.Index];
      OutTextXY(g.Lists.x1 + 13, y, w.name.view());
      OutTextXY(g.Lists.x1 + 174, y, PadLeft(IntToText(w.qua), 3));
    } else {
      OutTextXY(g.Lists.x1 + 13, y, ItemTable[e.Index].name.view());
      // With characters 8 pixels wide, 190 is where the last digit of a weapon's three-character
      // quantity falls (174 + 16), so the two kinds of entry line up.
      OutTextXY(g.Lists.x1 + 190, y, "1");
    }
    // The padding blanks reach back over the quantity column, which does no harm because text is
    // drawn without a background.
    OutTextXY(g.Lists.x1 + 184, y, PadLeft(IntToText(cost), 8));
    if (s.SaleActive) {
      SetColor(ScrollMark);
      // The scroll marks are drawn inside the loop, after their row's bar and texts, as the bar
      // would otherwise cover them.
      if (r == s.SaleTop && s.SaleTop > 1) OutTextXY(g.Lists.x1 + 250, g.Lists.y1 + 53, Mark(30));
      if (r == s.SaleBottom && s.SaleBottom < s.SaleCount) OutTextXY(g.Lists.x1 + 250, y, Mark(31));
    }
  }
  // The inactive list leaves the description panel alone, so redrawing both lists in either order
  // ends with the active entry's details.
  if (s.SaleActive) {
    const CatalogueEntry& e = ShopCatalogue[s.SaleCursor];
    ShowEntryDetails(player, e.Kind, e.Index, false);
  }
}

void DrawInventoryList(int player) {
  const ShopGeometry& g = ShopRects;
  ShopStateRecord& s = ShopState;
  const PlayerRecord& p = PlayerTable[player];
  // The whole box is cleared, not just the rows drawn, because this list can get shorter and its
  // old last rows would stay visible.
  SolidBar(g.Lists.x2 - 259, g.Lists.y1 + 51, g.Lists.x2 - 11, g.Lists.y1 + 221, Colour::Black);
  SolidBar(g.Lists.x2 - 259, g.Lists.y1 + 231, g.Lists.x2 - 11, g.Lists.y1 + 241, Colour::Black);

  SetColor(Light);
  const int ay = g.Lists.y1 + 233;
  if (p.ArmourItem != NoArmourItem) {
    const ItemRecord& worn = ItemTable[p.ArmourItem];
    OutTextXY(g.Lists.x2 - 257, ay, worn.name.view());
    OutTextXY(g.Lists.x2 - 89, ay, PadLeft(IntToText(p.Armour) + "/" + IntToText(worn.arm), 9));
  } else {
    OutTextXY(g.Lists.x2 - 257, ay, "No armour");
  }

  // A sale that paid nothing leaves the window as it was; fitting it again changes nothing
  // otherwise and keeps it from showing rows past the end.
  FitInventoryWindow();
  ScrollToCursor(s.InvCursor, s.InvTop, s.InvBottom, s.InvPage);
  const bool active = !s.SaleActive;
  // The second condition stops the loop when a window is longer than the list, before a row that
  // does not exist is looked up.
  for (int r = s.InvTop; r <= s.InvBottom && r <= s.InvCount; ++r) {
    const int y = g.Lists.y1 + 53 + 10 * (r - s.InvTop);
    SolidBar(g.Lists.x2 - 258, y - 1, g.Lists.x2 - 13, y + 8,
             r == s.InvCursor && active ? Selected : Colour::Black);
    SetColor(Light);
    // Rows 1 ... SlotCount are weapon slots and the extras follow, counted from 1: with 5 slots,
    // row 7 is InventoryExtras[2].
    if (r <= p.SlotCount) {
      const InventorySlot& slot = p.Inventory[r];
      OutTextXY(g.Lists.x2 - 257, y, WeaponTable[slot.Weapon].name.view());
      // A negative count means unlimited and is shown as 99.
      OutTextXY(g.Lists.x2 - 89, y,
                slot.Count < 0 ? std::string("99") : PadLeft(IntToText(slot.Count), 2));
      OutTextXY(g.Lists.x2 - 93, y, PadLeft(IntToText(WeaponUnitValue(slot.Weapon)), 9));
    } else {
      const int item = s.InventoryExtras[r - p.SlotCount];
      OutTextXY(g.Lists.x2 - 257, y, ItemTable[item].name.view());
      OutTextXY(g.Lists.x2 - 89, y,
                PadLeft(item == ParachuteItem ? IntToText(p.Parachutes) : "1", 2));
      // Armour is priced by ArmourSaleValue for this player; other items show half their cost,
      // with an odd unit dropped, so 1501 gives 750.
      const int value =
          item <= LastArmourItem ? ArmourSaleValue(player, item) : ItemTable[item].cost / 2;
      OutTextXY(g.Lists.x2 - 93, y, PadLeft(IntToText(value), 9));
    }
    if (active) {
      SetColor(ScrollMark);
      if (r == s.InvTop && s.InvTop > 1) OutTextXY(g.Lists.x2 - 20, g.Lists.y1 + 53, Mark(30));
      if (r == s.InvBottom && s.InvBottom < s.InvCount) OutTextXY(g.Lists.x2 - 20, y, Mark(31));
    }
  }
  // StartTurn puts the cursor on row 1 even when the inventory is empty, so the cursor is checked
  // before it is used as an index.
  if (active && s.InvCursor >= 1 && s.InvCursor <= s.InvCount) {
    if (s.InvCursor <= p.SlotCount) {
      ShowEntryDetails(player, KindWeapon, p.Inventory[s.InvCursor].Weapon, true);
    } else {
      ShowEntryDetails(player, KindItem, s.InventoryExtras[s.InvCursor - p.SlotCount], true);
    }
  }
}

void RunShop() {
  ClearViewPort();
  LoadPalette("Gfx\\game.pal");
  HidePalette(FadePalette);
  // ShopDone is still set from an earlier visit; without a fresh record the first key pressed
  // would end the shop.
  ShopState = ShopStateRecord{};
  ShopState.SalePage = SaleListPage;
  ShopState.SaleCount = CatalogueSize;

  const int W = GetMaxX() / 2;
  const int H = GetMaxY() / 2;
  if (FileExists(FramePicture)) {
    // The picture's top 236 rows cover the upper half, and again the lower half.
    DrawPicture(FramePicture, W - 318, H - 235, 636, 235);
    DrawPicture(FramePicture, W - 318, H, 636, 235);
  }

  // The order matters: the frame needs the rectangles, and the first turn needs the catalogue. The
  // fade-in waits until the frame is complete.
  ComputeShopRects();
  FillShopCatalogue();
  DrawShopFrame();
  FadeIn(1, FadePalette);

  ShopPlayer = 1;
  do {
    ServeTurn(ShopPlayer);
    LastKey = 0;
    // Wraps round, so with 3 players the order is 1, 2, 3, 1 and so on. A player may be served
    // several times; reaching the last one does not close the shop.
    ShopPlayer = static_cast<Int>(ShopPlayer >= Players ? 1 : ShopPlayer + 1);
  } while (!ShopState.ShopDone);
  FadeOut(1);
}
