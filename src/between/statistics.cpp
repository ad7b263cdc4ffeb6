// The statistics screens between rounds: the round just played above, the match so far below,
// each with a page of points, money and hit rates and a page of damage bars.
#include "between/statistics.h"

#include <cstdint>

#include "base/arithmetic.h"
#include "base/keys.h"
#include "base/rect.h"
#include "between/scoring.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/timer.h"

namespace {

constexpr int LabelColor = Colour::Label;
constexpr int LightText = Colour::Light;
constexpr int ShadowColor = Colour::Black;
constexpr int HeaderFill = Colour::DarkBlue;
constexpr int StripeFill = Colour::Label;
constexpr int BarTopEdge = Colour::Caption;
constexpr int StripeRows = 8;
// SharePercent divides by 1.26, a hundredth of this length, so the two have to change together.
constexpr int FullBar = 126;

// The blanks in the headers are set by hand to stand over the columns, so a padding width changed
// in StatisticsRowText has to be matched here. The gap after Rank is left for "Name", which
// DrawHeader writes separately.
constexpr const char* Page1HeaderRound =
    "Rank                         Points   Income   Shots  Hits  Misses  Frags";
constexpr const char* Page1HeaderMatch =
    "Rank                         Points   Balance  Shots  Hits  Misses  Frags";
constexpr const char* Page2Header =
    "Rank                    Dam. given (of total)  Damage  Dam/shot  Headshots";
constexpr const char* HintPage1 = "Press space for next statistics or ESC to continue game.";
constexpr const char* HintPage2 = "Press space for previous statistics or ESC to continue game.";

enum Mode { RoundTable = 1, MatchTable = 2 };

// The table being drawn: its panel and mode, and the damage figures of page 2.
struct Table {
  Rect p;
  Mode mode;
  Long damage[MaxPlayers + 1];
  Long greatest;
  Long total;
};

// Cleared on entry to ShowRoundStatistics and set once both tables have shown page 2, so the bars
// grow only the first time that page is opened in a round.
bool BarsShown = false;

int HalfWidth() { return GetMaxX() / 2; }

// With GetMaxY at 479 this panel covers y 23 to 233, the lower one 245 to 455, and the hint below
// them 459 to 475. A change in height has to leave room for all three.
Rect UpperPanel() {
  const int x1 = HalfWidth() - 312, y1 = GetMaxY() / 2 - 216;
  return {x1, y1, x1 + 624, y1 + 210};
}

Rect LowerPanel() {
  const int x1 = HalfWidth() - 312, y1 = GetMaxY() / 2 + 6;
  return {x1, y1, x1 + 624, y1 + 210};
}

// Rows count from 1 and their stripes start 20 below this value: row 1 begins at y1 + 40, under
// the header, and row 8 ends at y1 + 192, inside the sunken box.
int RowTop(const Table& t, int row) { return t.p.y1 + 20 * row; }

int PlayerOfRow(const Table& t, int row) {
  return t.mode == RoundTable ? RoundOrder[row] : MatchOrder[row];
}

const StatsRecord& StatsOfRow(const Table& t, int row) {
  const PlayerRecord& pl = PlayerTable[PlayerOfRow(t, row)];
  return t.mode == RoundTable ? pl.RoundStats : pl.MatchStats;
}

void ShadowedText(int x, int y, int color, std::string_view text) {
  SetColor(ShadowColor);
  OutTextXY(x + 1, y + 1, text);
  SetColor(color);
  OutTextXY(x, y, text);
}

void CentredOnScreen(int y, std::string_view text) {
  OutTextXY(HalfWidth() - TextWidth(text) / 2, y, text);
}

// The filled bar wipes the other page's header, since nothing clears the panel between pages.
// "Name" shares its x with the names that DrawRowFrame writes.
void DrawHeader(const Table& t, std::string_view header) {
  SetFillStyle(SolidFill, HeaderFill);
  Bar(t.p.x1 + 11, t.p.y1 + 21, t.p.x2 - 11, t.p.y1 + 33);
  SetColor(LightText);
  OutTextXY(t.p.x1 + 13, t.p.y1 + 24, header);
  OutTextXY(t.p.x1 + 56, t.p.y1 + 24, "Name");
}

// All eight stripes, whatever the number of players, so that a new page covers the old one.
void DrawRowFrame(const Table& t) {
  SetFillStyle(SolidFill, StripeFill);
  for (int r = 1; r <= StripeRows; ++r)
    Bar(t.p.x1 + 11, RowTop(t, r) + 20, t.p.x2 - 11, RowTop(t, r) + 32);
  for (int r = 1; r <= Players; ++r) {
    const PlayerRecord& pl = PlayerTable[PlayerOfRow(t, r)];
    ShadowedText(t.p.x1 + 56, RowTop(t, r) + 23, pl.Color, pl.Name.view());
  }
}

void DrawRankNumbers(const Table& t) {
  for (int r = 1; r <= Players; ++r) {
    // The rank tables are indexed by row, not by player record, and the printed number need not
    // equal the row.
    const Int rank = t.mode == RoundTable ? RoundRankNo[r] : MatchRankNo[r];
    ShadowedText(t.p.x1 + 23, RowTop(t, r) + 23, LightText, IntToText(rank) + ".");
  }
}

void DrawTablePage1(const Table& t) {
  DrawHeader(t, t.mode == RoundTable ? Page1HeaderRound : Page1HeaderMatch);
  DrawRowFrame(t);
  DrawRankNumbers(t);
  for (int r = 1; r <= Players; ++r)
    ShadowedText(t.p.x1 + 253, RowTop(t, r) + 23, LightText, StatisticsRowText(StatsOfRow(t, r)));
}

// Paints the whole bar at length k, so a longer bar covers the shaded right edge left by the
// previous step. Even k = 0 leaves a column one pixel wide.
void DrawDamageBar(const Table& t, int row, int k) {
  const PlayerRecord& pl = PlayerTable[PlayerOfRow(t, row)];
  const int x = t.p.x1 + 207, y = RowTop(t, row);
  SetFillStyle(SolidFill, pl.Color);
  Bar(x, y + 24, x + k, y + 29);
  SetColor(BarTopEdge);
  Line(x, y + 24, x + k, y + 24);
  SetColor(pl.ShadeColor);
  Line(x, y + 29, x + k, y + 29);
  Line(x + k, y + 24, x + k, y + 29);
}

// Drawn in the stripe colour it erases the text it drew before.
void DrawSharePercent(const Table& t, int row, int k, int color) {
  SetColor(color);
  OutTextXY(t.p.x1 + 214 + k, RowTop(t, row) + 23,
            IntToText(SharePercent(k, t.greatest, t.total)) + "%");
}

void DrawTablePage2(Table& t) {
  t.total = 0;
  t.greatest = 0;
  // The greatest and the total must be complete before the first bar is drawn, because each row's
  // length and share depend on all the rows.
  for (int r = 1; r <= Players; ++r) {
    t.damage[r] = StatsOfRow(t, r).DamageGiven;
    // Added as unsigned so that an overflow wraps in 32 bits instead of being undefined for signed
    // numbers.
    t.total = static_cast<Long>(static_cast<std::uint32_t>(t.total) +
                                static_cast<std::uint32_t>(t.damage[r]));
    if (t.damage[r] > t.greatest) t.greatest = t.damage[r];
  }
  DrawHeader(t, Page2Header);
  DrawRowFrame(t);
  DrawRankNumbers(t);
  for (int r = 1; r <= Players; ++r) {
    const int length = DamageBarLength(t.damage[r], t.greatest);
    if (!BarsShown) {
      // The bar grows a pixel a millisecond with its share running along at its end.
      for (int k = 0; k <= length; ++k) {
        DrawSharePercent(t, r, k, LightText);
        DrawDamageBar(t, r, k);
        Delay(1);
        // Wipes the share before the next step moves it a pixel to the right; without this the
        // figures would smear over each other.
        DrawSharePercent(t, r, k, StripeFill);
      }
    } else {
      DrawDamageBar(t, r, length);
    }
    // The growing loop has erased its last figure, so the final share is written again here; for a
    // bar drawn at once this is the only time.
    DrawSharePercent(t, r, length, LightText);

    const StatsRecord& s = StatsOfRow(t, r);
    const int y = RowTop(t, r) + 23;
    SetColor(LightText);
    OutTextXY(t.p.x1 + 380, y, PadLeft(IntToText(t.damage[r]), 6));
    OutTextXY(t.p.x1 + 452, y, DamagePerShotText(t.damage[r], s.Shots));
    OutTextXY(t.p.x1 + 532, y, PadLeft(IntToText(s.Headshots), 6));
  }
}

void DrawHint(int page, int lowerBottom) {
  const int xL = HalfWidth() - 250, xR = xL + 500;
  const int yT = lowerBottom + 4, yB = yT + 16;
  SetFillStyle(SolidFill, LabelColor);
  // The shadow goes down first, two pixels off, and the panel then covers all but its right and
  // bottom edges.
  Bar(xL + 2, yT + 2, xR + 2, yB + 2);
  DrawPanel(xL, yT, xR, yB);
  SetColor(LabelColor);
  CentredOnScreen(yT + 4, page == 1 ? HintPage1 : HintPage2);
}

void DropShadow(const Rect& p) {
  SetColor(LabelColor);
  Line(p.x1 + 2, p.y2 + 1, p.x2 + 2, p.y2 + 1);
  Line(p.x1 + 2, p.y2 + 2, p.x2 + 2, p.y2 + 2);
  Line(p.x2 + 1, p.y1 + 2, p.x2 + 1, p.y2 + 2);
  Line(p.x2 + 2, p.y1 + 2, p.x2 + 2, p.y2 + 2);
}

// Reads characters until Space or Esc; the others are read and forgotten.
std::uint8_t WaitSpaceOrEsc() {
  do {
    LastKey = ReadKey();
  } while (LastKey != KeyEsc && LastKey != KeySpace);
  return LastKey;
}

int Percent(Real fraction) { return RoundHalfEven(fraction * 100); }

}  // namespace

std::string StatisticsRowText(const StatsRecord& s) {
  int hits = 0, misses = 0;
  // A player without shots keeps 0% in both columns and the division by zero is avoided.
  if (s.Shots != 0) {
    // Rounding halves to even keeps the pair at 100: 5 misses in 40 shots give 87.5 and 12.5,
    // shown as 88 and 12, where rounding halves up would show 101 in all.
    hits = Percent(static_cast<Real>(s.Shots - s.Misses) / s.Shots);
    misses = Percent(static_cast<Real>(s.Misses) / s.Shots);
  }
  // The dollar sign is joined on before padding, so it stays against the digits.
  return PadLeft(IntToText(s.RankPoints), 3) + "  " + PadLeft("$" + IntToText(s.Money), 9) + "  " +
         PadLeft(IntToText(s.Shots), 5) + "  " + PadLeft(IntToText(hits), 4) + "% " +
         PadLeft(IntToText(misses), 5) + "% " + PadLeft(IntToText(s.Frags), 5);
}

std::string DamagePerShotText(Long damage, Int shots) {
  if (shots == 0) return "   0.00";
  return PadLeft(RealToText(static_cast<Real>(damage) / shots, 6, 2), 7);
}

int DamageBarLength(Long damage, Long greatest) {
  if (greatest == 0) return 0;
  // Damage 50 against a greatest of 200 gives 31.5, drawn as 32 pixels.
  return RoundHalfEven(static_cast<Real>(damage) / greatest * FullBar);
}

int SharePercent(int k, Long greatest, Long total) {
  if (greatest == 0 || total == 0) return 0;
  // k x greatest in the game's 32-bit longs, the rest in reals.
  const Long product =
      static_cast<Long>(static_cast<std::uint32_t>(static_cast<std::int64_t>(k) * greatest));
  // Turns the bar length back into damage, then into percent. With k = 32, greatest 200 and total
  // 400, 6400 / 1.26 / 400 is about 12.7, shown as 13, though the exact share of 50 is 12.5.
  // Working from k lets the figure count up with the growing bar.
  return RoundHalfEven(product / 1.26_r / total);
}

void ShowRoundStatistics() {
  for (int i = 0; i < 100; ++i) DiscardKey();
  ScoreRound();

  Table upper{}, lower{};
  upper.p = UpperPanel();
  upper.mode = RoundTable;
  lower.p = LowerPanel();
  lower.mode = MatchTable;

  DrawPanel(upper.p.x1, upper.p.y1, upper.p.x2, upper.p.y2);
  DrawPanel(lower.p.x1, lower.p.y1, lower.p.x2, lower.p.y2);
  DropShadow(upper.p);
  DropShadow(lower.p);
  // Frames and titles are drawn once; the pages repaint only inside these boxes.
  for (const Rect& p : {upper.p, lower.p}) SunkenBox(p.x1 + 10, p.y1 + 20, p.x2 - 10, p.y2 - 10);
  SetColor(LabelColor);
  CentredOnScreen(upper.p.y1 + 6,
                  "S T A T I S T I C S   F O R   R O U N D   " + IntToText(CurrentRound));
  CentredOnScreen(lower.p.y1 + 6, "O V E R A L L   S T A T I S T I C S");

  BarsShown = false;
  for (;;) {
    DrawTablePage1(upper);
    DrawTablePage1(lower);
    DrawHint(1, lower.p.y2);
    if (WaitSpaceOrEsc() == KeyEsc) break;
    DrawTablePage2(upper);
    DrawTablePage2(lower);
    BarsShown = true;
    DrawHint(2, lower.p.y2);
    if (WaitSpaceOrEsc() == KeyEsc) break;
  }

  // Both exits from the loop lead here, after the last table has read PlayerTable through the
  // order arrays.
  ApplyStartOrder();
}
