// The settings list: where a setting stands, what the screens offer, and putting values in force.
#include "base/settings.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

using SettingsTest = GameTest;

TEST_F(SettingsTest, EachStandsAtItsLineOfTheFile) {
  // The file's lines 1, 5, 10, 13 and 17 (a recording and a shared match count from 0).
  EXPECT_EQ(SettingIndex(NoWind), 0);
  EXPECT_EQ(SettingIndex(SoundOn), 4);
  EXPECT_EQ(SettingIndex(Resolution), 9);
  EXPECT_EQ(SettingIndex(FStartOrder), 12);
  EXPECT_EQ(SettingIndex(Fading), 16);
  EXPECT_EQ(SettingOf(CommentDelay).key, "CommentDelay");
}

TEST_F(SettingsTest, TheShippedValueIsOneTheScreensOffer) {
  for (const Setting& s : Settings) {
    ASSERT_GT(s.step, 0) << s.key;
    EXPECT_GE(s.shipped, s.low) << s.key;
    EXPECT_LE(s.shipped, s.high) << s.key;
    EXPECT_EQ((s.shipped - s.low) % s.step, 0) << s.key;
    EXPECT_EQ((s.high - s.low) % s.step, 0) << s.key;
    if (s.IsFlag()) {
      EXPECT_EQ(s.high, 1) << s.key;
    }
  }
}

TEST_F(SettingsTest, RecordedValuesComeBackAsTheyWereWithFlagsAsOneOrZero) {
  // Every other setting -3 (a flag: set; an integer: outside every range, kept all the same).
  std::int16_t recorded[SettingCount];
  for (int i = 0; i < SettingCount; ++i) recorded[i] = static_cast<std::int16_t>(i % 2 ? 0 : -3);
  ApplySettings(recorded);
  EXPECT_NE(NoWind, 0);
  EXPECT_EQ(FastShot, 0);
  EXPECT_EQ(Players, 0);
  EXPECT_EQ(Rounds, -3);
  std::int16_t now[SettingCount];
  CaptureSettings(now);
  for (int i = 0; i < SettingCount; ++i) {
    const bool flag = Settings[i].IsFlag();
    EXPECT_EQ(now[i], flag ? std::int16_t{recorded[i] != 0} : recorded[i]) << Settings[i].key;
  }
}

}  // namespace
