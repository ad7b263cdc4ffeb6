#include "screen/host/pad_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keys.h"
#include "base/seats.h"
#include "case_name.h"

namespace {

PadState Buttons(std::initializer_list<PadButton> down) {
  PadState s;
  for (PadButton b : down) s.buttons |= 1u << b;
  return s;
}

PadState Axis(PadAxis axis, int value) {
  PadState s;
  s.axes[axis] = value;
  return s;
}

Keystroke Ext(std::uint8_t scan) { return {scan, true}; }
Keystroke Char(std::uint8_t c) { return {c, false}; }

bool Same(const std::vector<Keystroke>& a, const std::vector<Keystroke>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].code != b[i].code || a[i].extended != b[i].extended) return false;
  return true;
}

std::vector<Keystroke> Press(PadKeys& pad, const PadState& s, std::uint32_t now) {
  std::vector<Keystroke> keys;
  pad.Update(s, now, keys);
  return keys;
}

std::vector<Keystroke> TickAt(PadKeys& pad, std::uint32_t now) {
  std::vector<Keystroke> keys;
  pad.Tick(now, keys);
  return keys;
}

struct MappingCase {
  std::string name;
  PadState state;
  Keystroke key;
};

class PadMapping : public testing::TestWithParam<MappingCase> {};

// Every control alone, outside the battlefield, types the key the pad's table names.
TEST_P(PadMapping, EachControlTypesItsKey) {
  const MappingCase& c = GetParam();
  PadKeys pad;
  EXPECT_TRUE(Same(Press(pad, c.state, 100), {c.key}));
  // Holding it types nothing more until it is let go.
  EXPECT_TRUE(Press(pad, c.state, 150).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PadMapping,
    testing::Values(
        MappingCase{"A takes", Buttons({PadA}), Char(KeyEnter)},
        MappingCase{"B goes back", Buttons({PadB}), Char(KeyEsc)},
        MappingCase{"X", Buttons({PadX}), Char(KeySpace)},
        MappingCase{"Y weapon list", Buttons({PadY}), Char(KeyTab)},
        MappingCase{"Start yes", Buttons({PadStart}), Char('y')},
        MappingCase{"Back no", Buttons({PadBack}), Char('n')},
        MappingCase{"left shoulder", Buttons({PadLeftShoulder}), Ext(ScanPgUp)},
        MappingCase{"right shoulder", Buttons({PadRightShoulder}), Ext(ScanPgDn)},
        MappingCase{"d-pad up", Buttons({PadUp}), Ext(ScanUp)},
        MappingCase{"d-pad down", Buttons({PadDown}), Ext(ScanDown)},
        MappingCase{"d-pad left", Buttons({PadLeft}), Ext(ScanLeft)},
        MappingCase{"d-pad right", Buttons({PadRight}), Ext(ScanRight)},
        MappingCase{"left stick up", Axis(PadLeftY, -32768), Ext(ScanUp)},
        MappingCase{"left stick down", Axis(PadLeftY, 32767), Ext(ScanDown)},
        MappingCase{"left stick left", Axis(PadLeftX, -32768), Ext(ScanLeft)},
        MappingCase{"left stick right", Axis(PadLeftX, 32767), Ext(ScanRight)},
        MappingCase{"right stick left angle 1", Axis(PadRightX, -30000), Char('4')},
        MappingCase{"right stick right angle 1", Axis(PadRightX, 30000), Char('6')},
        MappingCase{"right stick up power 1", Axis(PadRightY, -30000), Char('8')},
        MappingCase{"right stick down power 1", Axis(PadRightY, 30000), Char('2')},
        MappingCase{"left trigger full power", Axis(PadLeftTrigger, 32767), Ext(ScanHome)},
        MappingCase{"right trigger no power", Axis(PadRightTrigger, 32767), Ext(ScanEnd)}),
    [](const testing::TestParamInfo<MappingCase>& c) { return CamelName(c.param.name); });

// A fires on the battlefield and turns the statistics' page (Space); on the other screens it
// takes (Enter).
TEST(PadKeysTest, AIsSpaceWhereSpaceFiresAndEnterElsewhere) {
  const struct {
    KeyMoment moment;
    std::uint8_t key;
  } cases[] = {{KeyMoment::Turn, KeySpace},       {KeyMoment::Shot, KeySpace},
               {KeyMoment::Statistics, KeySpace}, {KeyMoment::None, KeyEnter},
               {KeyMoment::Banner, KeyEnter},     {KeyMoment::Shop, KeyEnter}};
  for (const auto& c : cases) {
    const KeyMomentScope moment(c.moment);
    PadKeys pad;
    EXPECT_TRUE(Same(Press(pad, Buttons({PadA}), 0), {Char(c.key)}))
        << "moment " << static_cast<int>(c.moment);
  }
}

// A held direction repeats as a held key: once at the press, then after the delay, then at the
// interval, until it is let go.
TEST(PadKeysTest, AHeldDirectionRepeatsAsAHeldKey) {
  PadKeys pad;
  const std::uint32_t t = 1000;
  EXPECT_TRUE(Same(Press(pad, Buttons({PadLeft}), t), {Ext(ScanLeft)}));
  EXPECT_TRUE(TickAt(pad, t + KeyRepeatDelayMs - 1).empty());
  EXPECT_TRUE(Same(TickAt(pad, t + KeyRepeatDelayMs), {Ext(ScanLeft)}));
  EXPECT_TRUE(TickAt(pad, t + KeyRepeatDelayMs + KeyRepeatIntervalMs - 1).empty());
  EXPECT_TRUE(Same(TickAt(pad, t + KeyRepeatDelayMs + KeyRepeatIntervalMs), {Ext(ScanLeft)}));
  std::uint32_t due = 0;
  ASSERT_TRUE(pad.NextRepeat(due));
  EXPECT_EQ(due, t + KeyRepeatDelayMs + 2 * KeyRepeatIntervalMs);
  EXPECT_TRUE(Press(pad, PadState{}, t + 600).empty());
  EXPECT_FALSE(pad.NextRepeat(due));
  EXPECT_TRUE(TickAt(pad, t + 5000).empty());
}

// The buttons that take, go back or answer never repeat: a held fire button fires once.
TEST(PadKeysTest, TheButtonsThatTakeDoNotRepeat) {
  for (PadButton b : {PadA, PadB, PadX, PadY, PadStart, PadBack}) {
    PadKeys pad;
    EXPECT_EQ(Press(pad, Buttons({b}), 0).size(), 1u);
    std::uint32_t due = 0;
    EXPECT_FALSE(pad.NextRepeat(due)) << "button " << b;
    EXPECT_TRUE(TickAt(pad, 10000).empty()) << "button " << b;
  }
}

// Only the direction pressed last repeats; letting it go ends the repeat, even with the first
// still held.
TEST(PadKeysTest, TheDirectionPressedLastRepeats) {
  PadKeys pad;
  Press(pad, Buttons({PadLeft}), 0);
  EXPECT_TRUE(Same(Press(pad, Buttons({PadLeft, PadUp}), 100), {Ext(ScanUp)}));
  EXPECT_TRUE(TickAt(pad, 100 + KeyRepeatDelayMs - 1).empty());
  EXPECT_TRUE(Same(TickAt(pad, 100 + KeyRepeatDelayMs), {Ext(ScanUp)}));
  EXPECT_TRUE(Press(pad, Buttons({PadLeft}), 700).empty());
  EXPECT_TRUE(TickAt(pad, 5000).empty());
}

// A host that comes back late gets one repeat and the next an interval later, not a burst that
// would fill the key buffer.
TEST(PadKeysTest, ALateHostGetsOneRepeatNotABacklog) {
  PadKeys pad;
  Press(pad, Buttons({PadRightShoulder}), 0);
  EXPECT_EQ(TickAt(pad, 3000).size(), 1u);
  EXPECT_TRUE(TickAt(pad, 3000 + KeyRepeatIntervalMs - 1).empty());
  EXPECT_EQ(TickAt(pad, 3000 + KeyRepeatIntervalMs).size(), 1u);
}

// A stick counts as pushed past half its way and as let go below a quarter: one key for a push
// that wavers around the half, a new key after it was let go.
TEST(PadKeysTest, AStickWaveringNearHalfWayTypesOnce) {
  PadKeys pad;
  EXPECT_TRUE(Press(pad, Axis(PadLeftX, 16000), 0).empty());
  EXPECT_TRUE(Same(Press(pad, Axis(PadLeftX, 17000), 10), {Ext(ScanRight)}));
  EXPECT_TRUE(Press(pad, Axis(PadLeftX, 9000), 20).empty());
  EXPECT_TRUE(Press(pad, Axis(PadLeftX, 17000), 30).empty());
  EXPECT_TRUE(Press(pad, Axis(PadLeftX, 8000), 40).empty());
  EXPECT_TRUE(Same(Press(pad, Axis(PadLeftX, 17000), 50), {Ext(ScanRight)}));
  // The other way is another direction.
  EXPECT_TRUE(Same(Press(pad, Axis(PadLeftX, -17000), 60), {Ext(ScanLeft)}));
}

// A pad that is let go all at once (or taken away) leaves nothing repeating.
TEST(PadKeysTest, LettingEverythingGoEndsTheRepeat) {
  PadKeys pad;
  PadState s = Axis(PadRightX, -30000);
  s.buttons = 1u << PadDown;
  EXPECT_TRUE(Same(Press(pad, s, 0), {Ext(ScanDown), Char('4')}));
  Press(pad, PadState{}, 10);
  EXPECT_TRUE(TickAt(pad, 10000).empty());
}

}  // namespace
