// The pause menu and the controls help, driven by keys on the headless host. A watching host
// types the keys one at a time, takes a picture of the screen each time the game waits for a
// key, and notes every tone.
#include "shot/pause_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "battlefield/tanks.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "support.h"

namespace {

class WatchingHost : public Host {
 public:
  std::vector<std::vector<std::uint8_t>> pictures;  // the screen at every wait for a key
  std::vector<int> tones;
  std::deque<Keystroke> keys;  // typed one at a time, when the game looks for a key

  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override { inner_->Poll(); }
  // The game waits for a key: picture the screen, then type the next key.
  void WaitEvent(std::uint32_t) override {
    pictures.push_back(Screen().pixels);
    if (keys.empty()) throw ProgramEnded{3};
    PushKeystroke(keys.front());
    keys.pop_front();
  }
  std::uint32_t Now() override { return inner_->Now(); }
  void SleepUntil(std::uint32_t ms) override { inner_->SleepUntil(ms); }
  void Tone(std::uint32_t at, int hz) override {
    if (hz > 0) tones.push_back(hz);
    inner_->Tone(at, hz);
  }
  bool Headless() const override { return false; }  // the keys come from the test

 private:
  std::unique_ptr<Host> inner_ = MakeHeadlessHost(0);
};

class PauseMenuTest : public GameTest {
 protected:
  TempDir dir;  // no pictures: the menu has its plain background
  WatchingHost* host = nullptr;
  int W = 0, H = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the menu

  void SetUp() override {
    GameTest::SetUp();
    auto owned = std::make_unique<WatchingHost>();
    host = owned.get();
    SetHost(std::move(owned));
    OpenScreen(2);
    W = GetMaxX();
    H = GetMaxY();
    left = W / 2 - 59;
    top = H / 2 - 69;
    right = left + 119;
    bottom = top + 139;
    for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = static_cast<Int>(H - 40);

    Players = 4;
    TanksAlive = 4;
    for (int t = 1; t <= 4; ++t) {
      PlayerRecord& p = PlayerTable[t];
      p.MaxPower = 1000;
      p.Power = 500;
      p.Angle = std::numbers::pi / 4;
      p.X = static_cast<Int>(40 + 150 * t);
      p.Y = static_cast<Int>(H - 42);
      p.Color = static_cast<Int>(180 + t);
      p.RoundStats.Place = 1;
      p.RoundStats.Frags = 2;
      p.RoundStats.DamageGiven = 300;
    }
    CurrentPlayer = 2;

    // A busy screen, so that a window that does not put it back shows.
    for (int y = 0; y <= H; ++y) {
      for (int x = 0; x <= W; ++x) PutPixel(x, y, (x * 7 + y * 13) % 200 + 1);
    }
    for (int t = 1; t <= 4; ++t) {
      DrawTankBody(t, PlayerTable[t].Color);
      DrawCannon(t, 215);
    }
  }

  // H and P are typed as the Up and Down arrows.
  void Keys(std::initializer_list<int> keys) const {
    for (int k : keys) host->keys.push_back({static_cast<std::uint8_t>(k), k == 'H' || k == 'P'});
  }

  static int At(const std::vector<std::uint8_t>& picture, int x, int y) {
    return picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(GetMaxX() + 1) +
                   static_cast<std::size_t>(x)];
  }

  // The entry whose bar is lit in a picture of the menu, 0 when none is.
  int LitEntry(const std::vector<std::uint8_t>& picture) const {
    int lit = 0;
    for (int i = 1; i <= 4; ++i) {
      if (At(picture, left + 13, top + 20 * i + 19) == 72) lit = lit == 0 ? i : -1;
    }
    return lit;
  }

  int Clicks() const {
    int n = 0;
    for (int hz : host->tones) n += hz == 450 ? 1 : 0;
    return n;
  }
};

TEST_F(PauseMenuTest, MenuIsFramedAndTitledOverThePlainBackground) {
  const std::vector<std::uint8_t> before = Screen().pixels;
  Keys({KeyEsc});
  PauseMenu();
  ASSERT_FALSE(host->pictures.empty());
  const auto& menu = host->pictures.front();
  EXPECT_EQ(At(menu, left + 5, top + 15), 129);
  EXPECT_EQ(At(menu, left, top + 60), 215);
  EXPECT_EQ(At(menu, left + 60, top), 215);
  EXPECT_EQ(At(menu, right, top + 60), 86);
  EXPECT_EQ(At(menu, left + 60, bottom), 86);
  EXPECT_EQ(At(menu, left + 12, top + 120), 0);  // inside the sunken box
  int title = 0;
  for (int y = top + 6; y < top + 14; ++y) {
    for (int x = left; x <= right; ++x) title += At(menu, x, y) == 43 ? 1 : 0;
  }
  EXPECT_GT(title, 10);
  EXPECT_EQ(LitEntry(menu), 1);
  // The entries' texts in the light colour, each on its own bar.
  for (int i = 1; i <= 4; ++i) {
    int light = 0;
    for (int y = top + 20 * i + 21; y < top + 20 * i + 29; ++y) {
      for (int x = left + 13; x <= right - 13; ++x) light += At(menu, x, y) == 215 ? 1 : 0;
    }
    EXPECT_GT(light, 10) << i;
  }
  EXPECT_EQ(Screen().pixels, before);
}

struct MoveCase {
  std::vector<int> moves;
  int lit;
};

// DownDownUpLights4: the keys by what they do, then the line left lit.
std::string MovesName(const ::testing::TestParamInfo<MoveCase>& i) {
  std::string name;
  for (int key : i.param.moves) {
    switch (key) {
      case 'H': name += "Up"; break;
      case 'P': name += "Down"; break;
      case 'K': name += "Left"; break;
      case ' ': name += "Space"; break;
      default: name += CamelName(std::string(1, static_cast<char>(key)));
    }
  }
  return CaseNameOf(name, "Lights", i.param.lit);
}

class MenuMovesTest : public PauseMenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMovesTest, UpAndDownWrapAround) {
  const MoveCase c = GetParam();
  for (int k : c.moves) Keys({k});
  Keys({KeyEsc});
  PauseMenu();
  ASSERT_FALSE(host->pictures.empty());
  EXPECT_EQ(LitEntry(host->pictures.back()), c.lit);
  EXPECT_FALSE(MatchOver);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuMovesTest,
                         ::testing::Values(MoveCase{{'P', 'P', 'P', 'P'}, 1}, MoveCase{{'H'}, 4},
                                           MoveCase{{'P', 'P'}, 3}, MoveCase{{'H', 'H', 'P'}, 4},
                                           MoveCase{{'P', 'x', ' ', 'K'}, 2}),
                         MovesName);

TEST_F(PauseMenuTest, ContinueAndEscLeaveEverythingAsItWas) {
  for (auto keys :
       {std::vector<int>{KeyEnter}, std::vector<int>{'H', KeyEsc}, std::vector<int>{'P', KeyEsc}}) {
    const std::vector<std::uint8_t> before = Screen().pixels;
    for (int k : keys) Keys({k});
    PauseMenu();
    EXPECT_EQ(Screen().pixels, before);
    EXPECT_FALSE(MatchOver);
    EXPECT_EQ(TanksAlive, 4);
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(PlayerTable[t].MaxPower, 1000);
    EXPECT_EQ(CurrentPlayer, 2);
  }
}

TEST_F(PauseMenuTest, EndGameEndsTheMatch) {
  Keys({'H', KeyEnter});
  PauseMenu();
  EXPECT_TRUE(MatchOver);
  EXPECT_EQ(TanksAlive, 4);
  EXPECT_EQ(PlayerTable[1].MaxPower, 1000);
}

TEST_F(PauseMenuTest, MassKillGivesEveryLivingTankTheSamePlace) {
  PlayerTable[3].MaxPower = 0;  // destroyed earlier, with its own place
  PlayerTable[3].RoundStats.Place = 4;
  TanksAlive = 3;
  Keys({'P', KeyEnter});
  PauseMenu();
  EXPECT_EQ(TanksAlive, 0);
  for (int t : {1, 2, 4}) {
    const PlayerRecord& p = PlayerTable[t];
    SCOPED_TRACE(t);
    EXPECT_EQ(p.MaxPower, 0);
    EXPECT_EQ(p.RoundStats.Place, 3);
    EXPECT_EQ(p.RoundStats.Frags, 2);  // no frags, no damage
    EXPECT_EQ(p.RoundStats.DamageGiven, 300);
    EXPECT_NE(GetPixel(p.X, p.Y), p.Color);  // the tank is gone
  }
  EXPECT_EQ(PlayerTable[3].RoundStats.Place, 4);
  EXPECT_FALSE(MatchOver);
}

TEST_F(PauseMenuTest, MassKillOfAllFourTanks) {
  MassKill();
  EXPECT_EQ(TanksAlive, 0);
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(PlayerTable[t].MaxPower, 0);
    EXPECT_EQ(PlayerTable[t].RoundStats.Place, 4);
  }
}

// ---- Controls help ----

class ControlsTest : public PauseMenuTest {
 protected:
  int hl = 0, ht = 0, hr = 0, hb = 0;  // the help window
  void SetUp() override {
    PauseMenuTest::SetUp();
    hl = W / 2 - 185;
    ht = H / 2 - 69;
    hr = W / 2 + 185;
    hb = H / 2 + 48;
  }
  // Pixels of colour c in the 8 x 8 cell at (x, y) of a picture.
  static int InCell(const std::vector<std::uint8_t>& picture, int x, int y, int c) {
    int n = 0;
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) n += At(picture, x + dx, y + dy) == c ? 1 : 0;
    }
    return n;
  }
  bool UpArrow(const std::vector<std::uint8_t>& p) const {
    return InCell(p, hr - 17, ht + 20, 129) > 0;
  }
  bool DownArrow(const std::vector<std::uint8_t>& p) const {
    return InCell(p, hr - 17, hb - 16, 129) > 0;
  }
};

TEST_F(ControlsTest, LinesAreTheKeysAndThePassLineFollowsTheOption) {
  EXPECT_EQ(ControlsLine(1), "Up     : Increase Power, rough (+25)");
  EXPECT_EQ(ControlsLine(11), "Pg Up  : Change Weapon (previus)");
  EXPECT_EQ(ControlsLine(16), "Esc    : Pause/Quit");
  PBut = 0;
  EXPECT_EQ(ControlsLine(15), "P      : Pass turn to next player.");
  PBut = 1;
  EXPECT_EQ(ControlsLine(15), "P      : Pass turn to next pla.(disabled).");
  EXPECT_EQ(ControlsLine(0), "");
  EXPECT_EQ(ControlsLine(17), "");
}

TEST_F(ControlsTest, NineLinesFromTheFirstOnStripedWithArrows) {
  PBut = 1;
  for (int first : {1, 4, 8}) {
    SCOPED_TRACE(first);
    // What the text of each line looks like alone, in its row.
    std::vector<std::vector<bool>> expected;
    for (int r = 0; r < 9; ++r) {
      ClearViewPort();
      SetColor(215);
      OutTextXY(hl + 10, ht + 20 + 10 * r, ControlsLine(first + r));
      std::vector<bool> mask;
      for (int y = ht + 20 + 10 * r; y < ht + 28 + 10 * r; ++y) {
        for (int x = hl + 10; x < hr - 20; ++x) mask.push_back(GetPixel(x, y) == 215);
      }
      expected.push_back(mask);
    }
    ClearViewPort();
    DrawControlsLines(first);
    const std::vector<std::uint8_t> shown = Screen().pixels;
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(GetPixel(hl + 9, ht + 19 + 10 * r), (first + r) % 2 != 0 ? 43 : 0) << r;
      // Each bar's last row is the first row of the next one.
      EXPECT_EQ(GetPixel(hr - 9, ht + 28 + 10 * r), (first + r) % 2 != 0 ? 43 : 0) << r;
      std::vector<bool> mask;
      for (int y = ht + 20 + 10 * r; y < ht + 28 + 10 * r; ++y) {
        for (int x = hl + 10; x < hr - 20; ++x) mask.push_back(GetPixel(x, y) == 215);
      }
      EXPECT_EQ(mask, expected[static_cast<std::size_t>(r)]) << "row " << r;
    }
    EXPECT_EQ(GetPixel(hr - 9, ht + 29 + 80), (first + 8) % 2 != 0 ? 43 : 0);
    EXPECT_EQ(GetPixel(hl + 9, ht + 19 + 91), 0);  // no tenth row
    EXPECT_EQ(UpArrow(shown), first > 1);
    EXPECT_EQ(DownArrow(shown), first < 8);
  }
}

TEST_F(ControlsTest, ScrollsBetweenTheEndsAndClicksOnlyWhenItMoves) {
  SoundOn = 1;
  const std::vector<std::uint8_t> before = Screen().pixels;
  // Menu: Down twice to "Controls", Enter. Help: Up at the top, nine Downs (only seven move),
  // Enter and a letter (neither closes it), one Up, Esc.
  Keys({'P', 'P', KeyEnter});
  Keys({'H', 'P', 'P', 'P', 'P', 'P', 'P', 'P', 'P', 'P', KeyEnter, 'q', 'H', KeyEsc});
  host->pictures.clear();
  host->tones.clear();
  PauseMenu();
  EXPECT_EQ(Clicks(), 1 + 7 + 1);
  EXPECT_EQ(Screen().pixels, before);
  EXPECT_FALSE(MatchOver);
  EXPECT_EQ(TanksAlive, 4);

  // Three waits in the menu, then one per key of the help.
  ASSERT_EQ(host->pictures.size(), 3u + 14u);
  const auto& opened = host->pictures[3];
  EXPECT_EQ(At(opened, hl + 3, ht + 12), 129);
  EXPECT_EQ(At(opened, hl, ht + 50), 215);
  EXPECT_EQ(At(opened, hr, ht + 50), 86);
  EXPECT_GT(InCell(opened, hl + 3, ht + 4, 43), 5);  // "Controls:"
  EXPECT_FALSE(UpArrow(opened));
  EXPECT_TRUE(DownArrow(opened));
  const auto& bottomReached = host->pictures[3 + 8];  // after seven Downs
  EXPECT_TRUE(UpArrow(bottomReached));
  EXPECT_FALSE(DownArrow(bottomReached));
  EXPECT_EQ(At(bottomReached, hl + 9, ht + 19), 0);  // line 8 at the top
  EXPECT_EQ(host->pictures[3 + 12], bottomReached);  // the extra Downs, Enter and q changed nothing
}

}  // namespace
