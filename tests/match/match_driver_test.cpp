// The aiming keys of the match, one character at a time on a state the test sets up, with the
// pieces outside the match driver replaced by recorders.
#include "match/match_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "match/script_keys.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "support.h"

namespace {

// Feeds single keys to the match driver and checks both the player records and the order of its
// outside calls. Press puts a character in LastKey and runs HandleMatchKey; the replaced entries
// of MatchDriverCalls write each call to one list. A key normally takes the current player's
// cannon off, acts, clamps angle and power, and puts the cannon back, so the tests compare what
// lies between. The last tests run RunMatch itself on a real headless screen, with scripted keys
// and without those replacements.
constexpr double Degree = std::numbers::pi / 180;

// Rounds to the nearest degree, so the small errors of adding radians do not matter: 45 degrees
// plus a step of 4 reads as 49.
int Degrees(double angle) { return static_cast<int>(std::lround(angle / Degree)); }

class MatchKeyTest : public GameTest {
 protected:
  std::vector<std::string> calls;  // in order: "bar:Angle", "beep:200,1", "cannon:1,0", ...

  void SetUp() override {
    GameTest::SetUp();
    Players = 2;
    TanksAlive = 2;
    CurrentPlayer = 1;
    // Both players start alike, so a key that changed the wrong record would be seen. An inventory
    // slot is its count and then its weapon number; a count of -1 still lets the slot fire.
    for (int i = 1; i <= 2; ++i) {
      PlayerRecord& p = PlayerTable[i];
      p.Power = 500;
      p.MaxPower = 1000;
      p.Angle = std::numbers::pi / 4;
      p.SlotCount = 3;
      p.SelectedSlot = 1;
      p.Inventory[1] = {-1, 1};
      p.Inventory[2] = {5, 2};
      p.Inventory[3] = {1, 3};
    }
    // Must agree with the weapon in the selected slot 1, as the driver reads this copy.
    CurrentWeapon = 1;
    WeaponTable[2].class_ = 6;  // guided
    WeaponTable[3].class_ = 0;

    // These are global hooks, and the functions put in them hold a pointer to this fixture.
    // TearDown must restore the real ones, or a later call would reach a destroyed test.
    MatchCalls& c = MatchDriverCalls;
    c.drawStatusBar = [this](std::string_view s) { calls.push_back("bar:" + std::string(s)); };
    c.drawCannon = [this](int p, int colour) { Record("cannon", p, colour); };
    c.drawMarker = [this](int p, int colour) { Record("marker", p, colour); };
    c.blinkMarker = [this](int p) { calls.push_back("blink:" + std::to_string(p)); };
    c.beep = [this](int hz, int ms) { Record("beep", hz, ms); };
    c.fireShot = [this] { calls.push_back("fire"); };
    c.nextPlayer = [this] { calls.push_back("next"); };
    c.pauseMenu = [this] { calls.push_back("pause"); };
    c.showWeaponList = [this] { calls.push_back("list"); };
  }
  void TearDown() override {
    UseRealMatchCalls();
    GameTest::TearDown();
  }
  void Record(const char* what, int a, int b) {
    calls.push_back(std::string(what) + ":" + std::to_string(a) + "," + std::to_string(b));
  }
  // The calls between taking the cannon off and putting it back.
  std::vector<std::string> Inner() const {
    // Strips the pair only for player 1 and only where it is found. Tests in which the turn
    // passes, or no cannon is drawn, compare the whole list instead.
    std::vector<std::string> inner = calls;
    if (!inner.empty() && inner.front() == "cannon:1,0") inner.erase(inner.begin());
    if (!inner.empty() && inner.back() == "cannon:1,215") inner.pop_back();
    return inner;
  }
  // One call handles one character, so the 0 and the scan code of an extended key take two
  // presses.
  void Press(std::uint8_t key) {
    LastKey = key;
    HandleMatchKey();
  }
};

using Calls = std::vector<std::string>;

struct AimCase {
  const char* what;
  int angle;  // degrees
  int power, maxPower;
  std::uint8_t key;
  int expectAngle, expectPower;
  Calls inner;
};

class MatchAimTest : public MatchKeyTest, public ::testing::WithParamInterface<AimCase> {};

// Inner hides a missing cannon call, so the first and last entries are checked here as well. The
// size check comes first because front and back need an entry, and two entries keep them distinct.
TEST_P(MatchAimTest, OneKey) {
  const AimCase& c = GetParam();
  PlayerRecord& p = PlayerTable[1];
  p.Angle = c.angle * Degree;
  p.Power = static_cast<Int>(c.power);
  p.MaxPower = static_cast<Int>(c.maxPower);
  Press(c.key);
  EXPECT_EQ(Degrees(p.Angle), c.expectAngle);
  EXPECT_EQ(p.Power, c.expectPower);
  EXPECT_EQ(Inner(), c.inner);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "cannon:1,0");
  EXPECT_EQ(calls.back(), "cannon:1,215");
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(PlayerTable[2].Power, 500);
}

// The key's own change redraws the status bar once, and a clamp that corrects it redraws it again.
// Left at 178 reaches 182, past the limit, and becomes 0 with two "bar:Angle" calls; at 176 it
// reaches exactly 180 and stays, with one. Up at 990 reaches 1015 and is cut to 1000, again with
// two calls. Arrow keys appear as the letters of their scan codes, so case matters.
INSTANTIATE_TEST_SUITE_P(
    Keys, MatchAimTest,
    ::testing::Values(
        AimCase{
            "Keypad4TurnsLeftOneDegree", 90, 500, 1000, '4', 91, 500, {"beep:100,1", "bar:Angle"}},
        AimCase{
            "Keypad6TurnsRightOneDegree", 90, 500, 1000, '6', 89, 500, {"beep:100,1", "bar:Angle"}},
        AimCase{"LeftTurnsFourDegrees", 45, 500, 1000, 'K', 49, 500, {"beep:200,1", "bar:Angle"}},
        AimCase{"RightTurnsFourDegrees", 45, 500, 1000, 'M', 41, 500, {"beep:200,1", "bar:Angle"}},
        // Past 180 degrees the barrel wraps to 0, below 0 to 180.
        AimCase{"LeftAt178GivesZero",
                178,
                500,
                1000,
                'K',
                0,
                500,
                {"beep:200,1", "bar:Angle", "bar:Angle"}},
        AimCase{
            "LeftAt176GivesExactly180", 176, 500, 1000, 'K', 180, 500, {"beep:200,1", "bar:Angle"}},
        AimCase{"RightAt2Gives180",
                2,
                500,
                1000,
                'M',
                180,
                500,
                {"beep:200,1", "bar:Angle", "bar:Angle"}},
        AimCase{"Keypad4At180GivesZero",
                180,
                500,
                1000,
                '4',
                0,
                500,
                {"beep:100,1", "bar:Angle", "bar:Angle"}},
        AimCase{"Keypad6AtZeroGives180",
                0,
                500,
                1000,
                '6',
                180,
                500,
                {"beep:100,1", "bar:Angle", "bar:Angle"}},
        AimCase{"Keypad8AddsOne", 45, 500, 1000, '8', 45, 501, {"beep:300,1", "bar:Power"}},
        AimCase{"Keypad2TakesOne", 45, 500, 1000, '2', 45, 499, {"beep:300,1", "bar:Power"}},
        AimCase{"UpAdds25", 45, 500, 1000, 'H', 45, 525, {"beep:400,1", "bar:Power"}},
        AimCase{"UpNearMaxPowerStopsThere",
                45,
                990,
                1000,
                'H',
                45,
                1000,
                {"beep:400,1", "bar:Power", "bar:Power"}},
        AimCase{"Keypad8AtMaxPowerStays",
                45,
                700,
                700,
                '8',
                45,
                700,
                {"beep:300,1", "bar:Power", "bar:Power"}},
        AimCase{"DownAt10StopsAtZero",
                45,
                10,
                1000,
                'P',
                45,
                0,
                {"beep:400,1", "bar:Power", "bar:Power"}},
        AimCase{"CapitalPIsDown", 45, 500, 1000, 'P', 45, 475, {"beep:400,1", "bar:Power"}},
        AimCase{"HomeGivesMaxPowerSilently", 45, 100, 640, 'G', 45, 640, {"bar:Power"}},
        AimCase{"EndGivesZeroSilently", 45, 100, 640, 'O', 45, 0, {"bar:Power"}},
        // Keys outside the table, and the 0 of an extended key, only pass through the clamps.
        AimCase{"ZeroOfAnExtendedKey", 45, 500, 1000, 0, 45, 500, {}},
        AimCase{"LowerCaseKeysOfTheTableAreNotArrows", 45, 500, 1000, 'k', 45, 500, {}},
        AimCase{"ClampsActOnAnyKey", 45, 900, 600, 'x', 45, 600, {"bar:Power"}},
        AimCase{"NegativePowerIsRaisedOnAnyKey", 45, -3, 600, 'z', 45, 0, {"bar:Power"}}),
    [](const auto& p) { return std::string(p.param.what); });

// Adding a degree 180 times gathers rounding error, and a bare comparison with pi could wrap one
// step early. The limit therefore needs some tolerance. The wraps themselves must set 0 and pi
// exactly, hence the plain equality, so errors do not carry over from turn to turn.
TEST_F(MatchKeyTest, SmallStepsAddUpToExactWraps) {
  PlayerRecord& p = PlayerTable[1];
  p.Angle = 0;
  for (int i = 0; i < 180; ++i) Press('4');
  EXPECT_EQ(Degrees(p.Angle), 180);
  Press('4');
  EXPECT_EQ(p.Angle, 0.0);
  Press('6');
  EXPECT_EQ(p.Angle, std::numbers::pi);
}

TEST_F(MatchKeyTest, NoCannonWithoutStrength) {
  PlayerTable[1].MaxPower = 0;
  PlayerTable[1].Power = 0;
  Press('H');
  // Raised and at once cut back to the strength; the cannon is neither erased nor drawn.
  EXPECT_EQ(calls, (Calls{"beep:400,1", "bar:Power", "bar:Power"}));
  EXPECT_EQ(PlayerTable[1].Power, 0);
}

struct SlotCase {
  const char* what;
  int slotCount, slot;
  std::uint8_t key;
  int expectSlot;
  Calls inner;
};

class MatchSlotTest : public MatchKeyTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(MatchSlotTest, WeaponChange) {
  const SlotCase& c = GetParam();
  PlayerRecord& p = PlayerTable[1];
  p.SlotCount = static_cast<Int>(c.slotCount);
  p.SelectedSlot = static_cast<Int>(c.slot);
  // Brings CurrentWeapon in line with the slot under test. Without it OffAGuidedWeapon would start
  // in slot 2 with weapon 1 still current, and the guided weapon would not be seen as left.
  UpdateCurrentWeapon();
  Press(c.key);
  EXPECT_EQ(p.SelectedSlot, c.expectSlot);
  EXPECT_EQ(CurrentWeapon, p.Inventory[c.expectSlot].Weapon);
  EXPECT_EQ(Inner(), c.inner);
}

// PgUp goes one slot back and PgDn one on, wrapping at the ends: from 1 of 3 back to 3, from 3 on
// to 1. With a single slot the beep and the redraw still happen. Leaving a guided weapon reports
// "NotGuidiance" before the new weapon is shown, while reaching one reports "Guidiance" after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MatchSlotTest,
    ::testing::Values(
        SlotCase{"PgUpWithOneSlotKeepsIt", 1, 1, 'I', 1, {"beep:400,2", "bar:Weapon"}},
        SlotCase{"PgDnWithOneSlotKeepsIt", 1, 1, 'Q', 1, {"beep:400,2", "bar:Weapon"}},
        SlotCase{"PgUpFromTheFirstGoesToTheLast", 3, 1, 'I', 3, {"beep:400,2", "bar:Weapon"}},
        SlotCase{"PgDnFromTheLastGoesToTheFirst", 3, 3, 'Q', 1, {"beep:400,2", "bar:Weapon"}},
        SlotCase{"OntoAGuidedWeapon", 3, 1, 'Q', 2, {"beep:400,2", "bar:Weapon", "bar:Guidiance"}},
        SlotCase{
            "OffAGuidedWeapon", 3, 2, 'I', 1, {"beep:400,2", "bar:NotGuidiance", "bar:Weapon"}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(MatchKeyTest, TabOpensTheWeaponList) {
  Press(9);
  EXPECT_EQ(Inner(), (Calls{"beep:150,4", "list"}));
}

// Unlike Tab, Esc makes no beep before its menu opens.
TEST_F(MatchKeyTest, EscOpensThePauseMenu) {
  Press(27);
  EXPECT_EQ(Inner(), (Calls{"pause"}));
}

TEST_F(MatchKeyTest, SpaceFiresWhileTheSlotHasShots) {
  for (Int count : {Int{-1}, Int{1}, Int{5}}) {
    calls.clear();
    // The replaced shot hands the turn to player 2, so each round of the loop must give it back.
    CurrentPlayer = 1;
    PlayerTable[1].Inventory[1].Count = count;
    MatchDriverCalls.fireShot = [this] {
      calls.push_back("fire");
      CurrentPlayer = 2;  // the shot sequence passes the turn
    };
    Press(' ');
    // The cannon taken off is player 1's, but the one put back is player 2's: the driver must read
    // CurrentPlayer again after the shot.
    EXPECT_EQ(calls, (Calls{"cannon:1,0", "fire", "blink:2", "cannon:2,215"})) << count;
  }
}

TEST_F(MatchKeyTest, SpaceWithAnEmptySlotOnlyClamps) {
  PlayerTable[1].SelectedSlot = 2;
  PlayerTable[1].Inventory[2].Count = 0;
  // Above the maximum of 1000, so the single "bar:Power" shows that the key still went through the
  // clamps although nothing was fired.
  PlayerTable[1].Power = 1200;
  Press(' ');
  EXPECT_EQ(calls, (Calls{"cannon:1,0", "bar:Power", "cannon:1,215"}));
  EXPECT_EQ(PlayerTable[1].Power, 1000);
}

// The driver raises a negative maximum to 0 once the turn has passed. Player 2's power of 500 then
// ends at 0, and 190 degrees is past the limit and wraps to 0. With one tank alive there is no
// blinking marker, and with no strength no cannon is drawn.
TEST_F(MatchKeyTest, AfterTheShotTheNextPlayerWithoutStrengthIsSetToZero) {
  PlayerTable[2].MaxPower = -40;
  PlayerTable[2].Angle = 190 * Degree;
  MatchDriverCalls.fireShot = [this] {
    calls.push_back("fire");
    CurrentPlayer = 2;
    TanksAlive = 1;  // the round is over: no marker
  };
  Press(' ');
  EXPECT_EQ(PlayerTable[2].MaxPower, 0);
  EXPECT_EQ(PlayerTable[2].Power, 0);
  // The clamps work on the new current player, whose cannon is not drawn.
  EXPECT_EQ(Degrees(PlayerTable[2].Angle), 0);
  EXPECT_EQ(calls, (Calls{"cannon:1,0", "fire", "bar:Power", "bar:Angle"}));
}

// PBut 0 means the button is on. With it off the key does nothing, though the cannon is still
// taken off and put back.
TEST_F(MatchKeyTest, LowerCasePPassesOnlyWithTheButtonOn) {
  PBut = 1;  // the option shows "Off"
  Press('p');
  EXPECT_EQ(Inner(), Calls{});

  PBut = 0;
  calls.clear();
  MatchDriverCalls.nextPlayer = [this] {
    calls.push_back("next");
    CurrentPlayer = 2;
  };
  Press('p');
  // The passing player's marker is erased and their cannon restored before the turn moves on, so
  // it stays on the screen. Only then come the marker and cannon of player 2.
  EXPECT_EQ(calls,
            (Calls{"cannon:1,0", "marker:1,0", "cannon:1,215", "next", "blink:2", "cannon:2,215"}));
  // Capital P is the scan code of Down and would have left 475.
  EXPECT_EQ(PlayerTable[1].Power, 500);
}

// ---- The match as a whole, as far as it is the driver's own ----

class RunMatchTest : public GameTest {
 protected:
  TempDir dir;
  void SetUp() override {
    GameTest::SetUp();
    std::string pal(24, '\0');
    for (int i = 0; i < 256; ++i) pal += std::string{char(160), char(160), char(160), 0};
    dir.Write("Gfx/game.pal", pal);
    OpenScreen(2);
  }
  void TearDown() override {
    ScriptKeys::Forget();
    GameTest::TearDown();
  }
};

TEST_F(RunMatchTest, CancellingTheSetupChangesNothing) {
  Players = 4;
  Rounds = 3;
  WinCondit = 2;
  // Left set as if by an earlier match; RunMatch must clear it even when the setup is cancelled.
  MatchOver = 1;
  // Neighbouring columns differ, so land that was cleared, shifted or made anew would not compare
  // equal.
  for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = static_cast<Int>(x % 300);
  PlayerTable[2].Name = "Kept";
  PlayerTable[2].X = 77;
  // One more than MaxPlayers, because records count from 1 and entry 0 is compared too. The byte
  // copy needs PlayerRecord to stay a plain type without owned memory.
  PlayerRecord before[MaxPlayers + 1];
  std::memcpy(before, PlayerTable, sizeof before);
  Int landBefore[MaxColumns];
  std::memcpy(landBefore, LandHeight, sizeof landBefore);

  ScriptKeys keys;
  // Moves players and rounds on the screen before Esc, so the checks prove that these changes were
  // dropped and not merely that none were made.
  keys.Ext(ScanRight).Ext(ScanDown).Ext(ScanRight).Char(27);
  keys.Start();
  RunMatch();
  EXPECT_FALSE(KeyScriptActive());
  EXPECT_EQ(MatchOver, 0);
  EXPECT_EQ(Players, 4);
  EXPECT_EQ(Rounds, 3);
  EXPECT_EQ(WinCondit, 2);
  EXPECT_EQ(std::memcmp(before, PlayerTable, sizeof before), 0);
  EXPECT_EQ(std::memcmp(landBefore, LandHeight, sizeof landBefore), 0);
  EXPECT_EQ(CurrentRound, 0);
}

// An earlier match of the same run leaves its land behind, beyond the columns the land's
// generation fills too (a tank drifting down on its parachute recounts the last two). The next
// match must start from the land of a fresh program, or its recording would not check alone.
TEST_F(RunMatchTest, AMatchStartsOnTheLandOfAFreshProgram) {
  // Stale values in every column, on and beyond the screen. SettleFlags has one entry more than
  // LandHeight, hence the different loop ends.
  for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = 333;
  for (int x = 0; x <= MaxColumns; ++x) SettleFlags[x] = 1;
  const int w = GetMaxX();
  std::vector<int> edge;
  ScriptKeys keys;
  // The first Enter accepts the setup as it stands; the names and their Enters follow.
  keys.Char(13).Text("Ann").Char(13).Text("Bo").Char(13);
  keys.Probe([&] {  // the round banner waits for its key
    // Copied while the banner waits, when the land is made but no shot has changed it. The column
    // w + 1 lies just outside the screen.
    edge = {LandHeight[w - 1], LandHeight[w], LandHeight[w + 1], SettleFlags[w - 1],
            SettleFlags[w]};
  });
  keys.Start();
  EXPECT_EQ(RunToEnd([] { RunMatch(); }), 3);  // the script ran out at the banner
  // A probe that never ran would leave the list empty and fail here too.
  EXPECT_EQ(edge, (std::vector<int>{0, 0, 0, 0, 0}));
  // Guards against zeros that come only from land never having been generated.
  EXPECT_GT(LandHeight[w / 2], 0);  // the land itself was made
}

}  // namespace
