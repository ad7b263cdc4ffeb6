// The battlefield's overlay: labels over the tanks, the wind's number, the round, and the line
// that says a computer is at the keys. Painted afresh for every picture the host shows, from the
// game state as it is, so it follows every fall and every hit without being erased.
#include "battlefield/field_overlay.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "base/seats.h"
#include "screen/graphics.h"
#include "screen/overlay.h"
#include "screen/panels.h"

namespace {

bool shown = false;

constexpr int Outline = Colour::Black;  // every tank colour stands out from it at 5:1 or more
constexpr int LineHeight = 10;          // a line of 8 pixels and its outline above and below
constexpr int MinShortName = 3;

int Width(std::string_view text) { return 8 * static_cast<int>(text.size()) + 2; }

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The tank itself and its marker above it, which no label should hide.
PixelRect TankArea(const PlayerRecord& p) { return {p.X - 5, p.Y - 16, 11, 18}; }

// Both lines centred over the tank, the lower one two rows above the marker; kept on the screen.
PixelRect LabelArea(const TankLabel& l, int lift) {
  const PlayerRecord& p = PlayerTable[l.record];
  const int w = std::max(Width(l.name), Width(l.strength));
  const int x = Clamp(p.X - w / 2, 2, std::max(2, GetMaxX() - 1 - w));
  return {x, p.Y - 18 - 2 * LineHeight - lift, w, 2 * LineHeight};
}

void TrimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

void Paint(OverlayPen& pen) {
  if (!shown) return;
  const int w = GetMaxX();
  const int h = GetMaxY();
  pen.Clip({2, 19, w - 3, h - 37});  // the playfield inside the frame
  const std::string computer = ComputerTurnText();
  if (!computer.empty()) {
    const int colour = PlayerTable[CurrentPlayer].Color;
    pen.OutlinedText(w / 2 - 12 - 4 * static_cast<int>(computer.size()), 21, computer, colour,
                     Outline);
  }
  if (!OverlayOn()) return;
  const std::vector<TankLabel> labels = TankLabels();
  for (const TankLabel& l : labels) {
    const int colour = PlayerTable[l.record].Color;
    const int cx = l.area.x + l.area.w / 2;
    pen.OutlinedText(cx - 4 * static_cast<int>(l.name.size()), l.area.y + 1, l.name, colour,
                     Outline);
    pen.OutlinedText(cx - 4 * static_cast<int>(l.strength.size()), l.area.y + LineHeight + 1,
                     l.strength, colour, Outline);
  }
  pen.OutlinedText(6, 22, RoundText(), Colour::Light, Outline);
  // Over the wind gauge's centre tick, in the playfield's last rows above the bottom bar, or
  // higher where a tank or its label stands there.
  const std::string wind = WindText(Wind);
  const int x = w - 49 - 4 * static_cast<int>(wind.size());
  int y = h - 28;
  for (bool moved = true; moved && y > 40;) {
    moved = false;
    const PixelRect area{x - 1, y - 1, Width(wind), LineHeight};
    for (int i = 1; i <= Clamp<int>(Players, 0, MaxPlayers); ++i) {
      if (PlayerTable[i].MaxPower > 0 && Overlap(area, TankArea(PlayerTable[i]))) moved = true;
    }
    for (const TankLabel& l : labels) moved = moved || Overlap(area, l.area);
    if (moved) y -= LineHeight;
  }
  pen.OutlinedText(x, y, wind, Colour::Light, Outline);
}

}  // namespace

void InstallFieldOverlay() { SetOverlayPainter(Paint); }

void SetFieldShown(bool s) {
  shown = s;
  // A round's picture is drawn whole: no pop-up is open over it.
  if (s) OverlayUncoverAll();
  Framebuffer& fb = Screen();
  if (fb.width > 0 && fb.height > 0) fb.Touch(0, 0, 0, 0);
}

bool FieldShown() { return shown; }

std::string StrengthText(int record) {
  const PlayerRecord& p = PlayerTable[record];
  std::string s = IntToText(p.MaxPower);
  if (p.Armour > 0) s += "+" + IntToText(p.Armour);
  return s;
}

std::string WindText(int wind) { return (wind > 0 ? "+" : "") + IntToText(wind); }

std::string RoundText() { return "Round " + IntToText(CurrentRound) + "/" + IntToText(Rounds); }

std::string ComputerTurnText() {
  if (!shown || CurrentKeyMoment != KeyMoment::Turn) return {};
  if (CurrentPlayer < 1 || CurrentPlayer > MaxPlayers || !ComputerRecord(CurrentPlayer)) return {};
  return std::string(SeatLabel(SeatOfRecord(CurrentPlayer))) + " is aiming";
}

std::vector<TankLabel> TankLabels() {
  std::vector<TankLabel> labels;
  const int players = Clamp<int>(Players, 0, MaxPlayers);
  for (int i = 1; i <= players; ++i) {
    const PlayerRecord& p = PlayerTable[i];
    if (p.MaxPower <= 0) continue;
    labels.push_back({i, p.Name.str(), StrengthText(i), {}});
  }
  std::sort(labels.begin(), labels.end(), [](const TankLabel& a, const TankLabel& b) {
    return PlayerTable[a.record].X < PlayerTable[b.record].X;
  });
  for (TankLabel& l : labels) l.area = LabelArea(l, 0);

  // Short forms: of two labels that overlap, the longer name loses its last letter, down to
  // three letters or the strength's width, until none overlap or none can be shortened.
  for (bool shortened = true; shortened;) {
    shortened = false;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        if (!Overlap(labels[i].area, labels[j].area)) continue;
        TankLabel& a = labels[i].name.size() >= labels[j].name.size() ? labels[i] : labels[j];
        const std::size_t floor = std::max<std::size_t>(MinShortName, a.strength.size());
        if (a.name.size() <= floor) continue;
        a.name.pop_back();
        TrimRight(a.name);
        a.area = LabelArea(a, 0);
        shortened = true;
      }
    }
  }

  // What still overlaps goes up, left to right, over the labels placed before it and the tanks.
  std::vector<PixelRect> taken;
  for (int i = 1; i <= players; ++i) {
    if (PlayerTable[i].MaxPower > 0) taken.push_back(TankArea(PlayerTable[i]));
  }
  for (TankLabel& l : labels) {
    int lift = 0;
    const auto blocked = [&] {
      return std::any_of(taken.begin(), taken.end(),
                         [&](const PixelRect& r) { return Overlap(r, l.area); });
    };
    while (blocked() && lift < MaxPlayers * 2 * LineHeight) {
      lift += LineHeight;
      l.area = LabelArea(l, lift);
    }
    taken.push_back(l.area);
  }
  return labels;
}
