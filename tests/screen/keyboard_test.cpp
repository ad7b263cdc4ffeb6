// The key buffer and the deadline clock.
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include "base/game_state.h"
#include "screen/host/host.h"
#include "screen/input_tap.h"
#include "screen/panels.h"
#include "screen/timer.h"
#include "support.h"

namespace {

using KeyboardTest = GameTest;

TEST_F(KeyboardTest, ExtendedKeyIsZeroThenScanCode) {
  TypeExtended(ScanUp);
  TypeKeys("a");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'H');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, DiscardAfterExtendedKeyLeavesTheScanCodeWaiting) {
  TypeExtended(ScanDown);
  LastKey = 'x';
  DiscardKey();
  EXPECT_EQ(LastKey, 0);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'P');
}

TEST_F(KeyboardTest, KeyPressedNeverConsumes) {
  TypeKeys("q");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(KeyboardTest, SixteenthKeystrokeIsDropped) {
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(PushKeystroke({static_cast<std::uint8_t>('a' + i), false}));
  EXPECT_FALSE(PushKeystroke({'z', false}));
  std::string read;
  for (int i = 0; i < 15; ++i) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, "abcdefghijklmno");
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReadingWithNothingLeftEndsAHeadlessRun) {
  EXPECT_EQ(RunToEnd([] { ReadKey(); }), 3);
}

TEST_F(KeyboardTest, DelaysAddUpOnTheGameClock) {
  std::uint32_t start = Milliseconds();
  for (int i = 0; i < 1000; ++i) Delay(2);
  EXPECT_EQ(Milliseconds() - start, 2000u);
  Delay(0);
  EXPECT_EQ(Milliseconds() - start, 2000u);
}

// A host whose clock the test moves, to see the deadline logic.
class ManualClockHost : public Host {
 public:
  std::uint32_t now = 1000;
  int sleeps = 0;
  int OpenScreen(int, int) override { return 0; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override {}
  void WaitEvent(std::uint32_t) override {}
  std::uint32_t Now() override { return now; }
  void SleepUntil(std::uint32_t ms) override {
    ++sleeps;
    if (ms > now) now = ms;
  }
  void Tone(std::uint32_t, int) override {}
  bool Headless() const override { return false; }
};

TEST_F(KeyboardTest, DelayCatchesUpSmallLagsAndForgetsLargeOnes) {
  auto owned = std::make_unique<ManualClockHost>();
  ManualClockHost* host = owned.get();
  SetHost(std::move(owned));
  ResetDelayClock();
  Delay(10);  // due 1010
  EXPECT_EQ(host->now, 1010u);
  host->now += 30;  // the game drew for 30 ms: the next delays are shortened to catch up
  Delay(10);        // due 1020: already past, no sleep
  Delay(10);        // due 1030: still past
  int before = host->sleeps;
  Delay(20);  // due 1050
  EXPECT_EQ(host->sleeps, before + 1);
  EXPECT_EQ(host->now, 1050u);
  host->now += 500;  // far behind: the due time is pulled up to now
  Delay(10);
  EXPECT_EQ(host->now, 1560u);
}

// A tap as a match across machines is one: between reads it keeps the host's keys back, and at
// the start of a read it says whether they are that read's.
class KeepingTap final : public InputTap {
 public:
  explicit KeepingTap(bool ours) : ours_(ours) {}
  void ReadBegins(bool) override {
    reading_ = true;
    TakeKeysAhead(ours_);
  }
  void ReadWaits() override {}
  void ReadEnds() override { reading_ = false; }
  bool OutsideKeysHeld() override { return !reading_ || !ours_; }
  void ControlKey(Keystroke) override { ++controlKeys; }
  bool KeepsKeysForNextRead() override { return !reading_; }
  void KeyEntered(Keystroke key) override { entered += static_cast<char>(key.code); }
  std::uint32_t SeedClock(std::uint32_t now) override { return now; }
  std::string entered;
  int controlKeys = 0;

 private:
  bool ours_;
  bool reading_ = false;
};

struct KeptCase {
  const char* name;
  bool ours;  // the next read is this keyboard's
  const char* entered;
};

class KeysTypedBetweenReads : public GameTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeysTypedBetweenReads, EnterOnceAtTheNextReadOnlyWhenItIsThisKeyboards) {
  KeepingTap tap(GetParam().ours);
  SetInputTap(&tap);
  for (char c : std::string("ab")) PushKeystroke({static_cast<std::uint8_t>(c), false});
  EXPECT_EQ(tap.entered, "") << "a key kept for the next read has not entered yet";
  KeyPressed();
  SetInputTap(nullptr);
  EXPECT_EQ(tap.entered, GetParam().entered);
  EXPECT_EQ(tap.controlKeys, 0);
  EXPECT_EQ(WaitingKeystrokes().size(), std::string(GetParam().entered).size());
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeysTypedBetweenReads,
                         ::testing::Values(KeptCase{"TheReadIsOurs", true, "ab"},
                                           KeptCase{"TheReadIsAnotherMachines", false, ""}),
                         [](const auto& i) { return CaseNameOf(i.param.name); });

}  // namespace
