/*
 * Puts together the sentence about a hit and draws it in a box at the top of the screen. Damage
 * picks the verb and ending from the tables, ComposeComment adds the names, and ShowCommentary
 * lays the parts out side by side, each in its own colour. Choosing words draws random numbers,
 * and showing them also adds to the shooter's headshot count, so neither can be repeated without
 * effect. ApplyDamage saves rows 20 to 36 beforehand and puts them back afterwards, so all drawing
 * here must stay inside that strip.
 */
#include "shot/commentary.h"

#include <array>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"

namespace {

constexpr int TextRow = 24;
// All positions are worked out from this fixed width, so the text must be drawn in a font 8 pixels
// wide.
constexpr int CharWidth = 8;
// Ten characters with its leading blank; ShowCommentary uses that 10 to centre the line.
constexpr const char* SuicideText = " suicided!";

// One row of the blast table: when total passes (or stays at) the bound, these words.
struct BlastRow {
  bool above;  // true: total > bound; false: total <= bound
  int bound;
  const char* verb;
  const char* ending;  // nullptr: a random ending
};

// Every row that holds replaces the words, so the last one that holds decides.
constexpr std::array<BlastRow, 30> BlastRows{{
    {true, 100, "scratched ", "."},
    {true, 150, "bruised ", "."},
    {true, 200, "injured ", "."},
    {true, 250, "wounded ", "."},
    {true, 300, "cracked ", "."},
    {true, 400, "fractured ", "."},
    {true, 450, "fractured ", nullptr},
    {true, 500, "shredded ", "."},
    {true, 550, "shredded ", nullptr},
    {true, 600, "smashed ", "."},
    {true, 700, "smashed ", nullptr},
    {true, 800, "slaughtered ", "."},
    {true, 900, "slaughtered ", nullptr},
    {true, 1000, "butchered ", "."},
    {true, 1100, "butchered ", nullptr},
    {true, 1200, "massacred ", "."},
    {true, 1300, "massacred ", nullptr},
    {true, 1400, "obliterated ", "."},
    {true, 1500, "obliterated ", nullptr},
    {true, 1600, "annihilated ", "."},
    {true, 1700, "annihilated ", nullptr},
    {true, 1800, "atomized ", "."},
    {true, 1900, "atomized ", nullptr},
    {true, 2000, "vaporized ", "."},
    {true, 2250, "vaporized ", " into dust."},
    {true, 2500, "vaporized ", " into oblivion."},
    {true, 3000, "vaporized ", " into pure nothing."},
    {false, 100, "dented ", "."},
    {false, 75, "almost scared ", "."},
    {false, 50, "barely touched ", "."},
}};

// A tank that only fell: the sentence always begins with "made ".
constexpr std::array<BlastRow, 12> FallRows{{
    {false, 100, "made the dust collapse under ", "."},
    {false, 50, "made ", " float gently like a feather."},
    {true, 100, "made ", " land hard."},
    {true, 200, "made ", " dive like a stone."},
    {true, 300, "made ", " stumble down the rocks."},
    {true, 400, "made ", " tumble down irretrievably."},
    {true, 500, "made ", " lunge towards hell."},
    {true, 600, "made ", " go supersonic."},
    {true, 700, "made ", " go warp 2."},
    {true, 800, "made ", " go warp 5."},
    {true, 900, "made ", " go warp 9."},
    {true, 1000, "made ", " plunge towards The Grim Reaper."},
}};

// Indexed by the number of headshots. Entry 0 only fills the place, and the last entry serves six
// or more.
constexpr std::array<const char*, 7> HeadshotVerbs{{
    "",
    "made a HEADSHOT on ",
    "made a double HEADSHOT on ",
    "made a triple HEADSHOT on ",
    "made a quadruple HEADSHOT on ",
    "made a quintuple HEADSHOT on ",
    "made incomprehensible many HEADSHOT on ",
}};

// The number of entries must agree with the 15 in RandomEnding.
constexpr std::array<const char*, 15> Endings{{
    " badly.",
    " to pieces.",
    " as oil starts to flow.",
    " removing tons of metal.",
    " making it unreconizable.",
    " like a silly bug.",
    " making sparks fly.",
    " shattering delicate machinery.",
    " crumbling the bodywork.",
    " almost tipping it over.",
    " messing up its paintjob.",
    " wrecking its camouflage.",
    " almost breaking its cannon.",
    " making it really pissed off.",
    " fragments flying everywhere.",
}};

// The order of the rows carries the meaning: bounds rise in the "above" rows and fall in the
// others, so the closest fit comes last. In BlastRows a value of 60 meets the bounds 100 and 75
// but not 50, and ends as "almost scared ".
template <std::size_t N>
void ApplyRows(const std::array<BlastRow, N>& rows, int value, CommentWords& words) {
  // There is no early exit, and stopping at the deciding row would change how many random numbers
  // are used. A blast total of 650 ends as "smashed " with a plain full stop, yet it has drawn
  // twice on the way, at 450 and 550.
  for (const BlastRow& row : rows) {
    const bool holds = row.above ? value > row.bound : value <= row.bound;
    if (!holds) continue;
    words.verb = row.verb;
    // Each random row that holds draws anew; the last draw stands.
    words.ending = row.ending != nullptr ? std::string(row.ending) : RandomEnding();
  }
}

// A signed length keeps the centring sums signed, where an unsigned size could wrap around.
int Length(const std::string& s) { return static_cast<int>(s.size()); }

void TextAt(int x, std::string_view text, int colour) {
  SetColor(colour);
  OutTextXY(x, TextRow, text);
}

}  // namespace

std::string RandomEnding() { return Endings[static_cast<std::size_t>(Random(15))]; }

// Any blast at all selects the blast table, with the fall added to it: blast 60 and fall 50 make
// 110, "scratched ". The fall table is used only when blast is zero or less. Headshot words are
// put in last, so the random draws have been made by then.
CommentWords ChooseCommentWords(int blast, int fall, int headshots) {
  CommentWords words;
  if (blast > 0) {
    ApplyRows(BlastRows, blast + fall, words);
  } else {
    ApplyRows(FallRows, fall, words);
  }
  if (headshots > 0) {
    words.verb = HeadshotVerbs[static_cast<std::size_t>(headshots < 6 ? headshots : 6)];
    words.ending = ".";
  }
  return words;
}

// Only one blank is added here, after the shooter's name; verb and ending bring their own.
std::string Comment::Line() const {
  if (suicide) return shooter + SuicideText;
  return shooter + " " + verb + victim + ending;
}

Comment ComposeComment(int blast, int fall, int headshots, int victim) {
  Comment c;
  const CommentWords words = ChooseCommentWords(blast, fall, headshots);
  c.shooter = PlayerTable[CurrentPlayer].Name.str();
  // This reads the strength left after the hit, so the damage must already have been taken off, as
  // ApplyDamage does. The words were chosen above even though a suicide does not use them.
  if (victim == CurrentPlayer && PlayerTable[victim].MaxPower < 1) {
    c.suicide = true;
    return c;
  }
  c.verb = words.verb;
  c.ending = words.ending;
  c.victim = victim == CurrentPlayer ? std::string("itself") : PlayerTable[victim].Name.str();
  return c;
}

void ShowCommentary(int blast, int fall, int headshots, int victim, int victimColour) {
  const Comment c = ComposeComment(blast, fall, headshots, victim);
  PlayerRecord& shooter = PlayerTable[CurrentPlayer];
  // Counted before the suicide branch returns, so direct hits on the shooter's own tank count as
  // well.
  if (headshots > 0) {
    shooter.RoundStats.Headshots = static_cast<Int>(shooter.RoundStats.Headshots + headshots);
  }
  const int name = Length(c.shooter);
  if (c.suicide) {
    // Four pixels are half a character. With a name of 6 letters the line has 16 characters and
    // starts 64 pixels left of the middle: at 255 when GetMaxX is 639.
    const int left = GetMaxX() / 2 - 4 * (name + 10);
    DrawCommentBox(left);
    DrawShadowText(c.shooter, left, shooter.Color);
    TextAt(left + CharWidth * name, SuicideText, Colour::Light);
    return;
  }
  // Centred: half the line's width to the left of the middle.
  const int left = GetMaxX() / 2 - 4 * Length(c.Line());
  const int verb = Length(c.verb);
  DrawCommentBox(left);
  DrawShadowText(c.shooter, left, shooter.Color);
  // The extra CharWidth is the blank that Line puts after the shooter's name; the two must agree
  // or the line is off centre.
  TextAt(left + CharWidth + CharWidth * name, c.verb, Colour::Light);
  TextAt(left + CharWidth + CharWidth * (name + verb + Length(c.victim)), c.ending, Colour::Light);
  // Drawn last, so that neither light part can cover the name or its shadow.
  DrawShadowText(c.victim, left + CharWidth + CharWidth * (name + verb), victimColour);
}

// The right edge mirrors left, so the box fits only text that was centred. With left at 255 and
// GetMaxX at 639 it runs from 247 to 384, around 128 pixels of text.
void DrawCommentBox(int left) {
  SetFillStyle(SolidFill, Colour::Label);
  Bar(left - 8, 22, GetMaxX() - left, 34);
  SetColor(Colour::Dark);
  Rectangle(left - 8, 22, GetMaxX() - left, 34);
}

void DrawShadowText(std::string_view text, int x, int colour) {
  // Dark names get a black shadow.
  const int shadow = Colour::IsDarkColour(colour) ? Colour::Black : Colour::Dark;
  // The shadow goes first, one pixel right and down, so that the name lies on top of it.
  SetColor(shadow);
  OutTextXY(x + 1, TextRow + 1, text);
  SetColor(colour);
  OutTextXY(x, TextRow, text);
}
