// The replay file: what the writer puts down reads back the same, and every kind of damage is
// refused with one line that says where and what.
#include "replay/replay_file.h"

#include <gtest/gtest.h>

#include <string>

#include "replay/checksum.h"

namespace {

// A recording of the first format (one event a line), as older files are.
Replay Sample() {
  Replay r;
  r.version = 1;
  r.game = "1.0";
  r.started = "2024-05-01 12:00:00";
  r.width = 800;
  r.height = 600;
  for (int i = 0; i < SettingCount; ++i) r.settings[i] = Settings[i].IsFlag() ? 1 : 7;
  r.settings[SettingIndex(Resolution)] = Mode800x600;
  r.seats = {{0, 0, "Ann #1"}, {0, 0, std::string("Bj\x9Brn \"x\"", 10)}};
  return r;
}

std::string SampleText() {
  std::string text = ReplayHeaderText(Sample());
  ReplayEvent e;
  std::uint64_t at = 0;
  // Each line stores the time since the previous event, so at must move on after every line. The
  // stamps 0, 4, 4, 9, 9, 9, 30, 31 are written as 0, 4, 0, 5, 0, 0, 21, 1.
  auto add = [&](ReplayEvent ev) {
    text += ReplayEventLine(ev, at);
    at = ev.at;
  };
  e.kind = ReplayEvent::Key;
  e.key = {13, false};
  add(e);
  e.at = 4;
  e.key = {'H', true};
  add(e);
  e.key = {'H', false};
  add(e);
  e.at = 9;
  // An extended code without a name of its own, written as "ext#200".
  e.key = {200, true};
  add(e);
  e.key = {' ', false};
  add(e);
  ReplayEvent s;
  s.kind = ReplayEvent::Seed;
  s.at = 9;
  // Too large for a signed 32-bit number, so a signed conversion on either side would show.
  s.seed = 4000000000u;
  add(s);
  ReplayEvent c;
  c.kind = ReplayEvent::Check;
  c.at = 30;
  c.round = 2;
  c.shot = 7;
  // The leading zero checks that the hash is padded to its full 16 digits; the reader refuses
  // shorter ones.
  c.hash = 0x0123456789abcdefull;
  add(c);
  ReplayEvent end;
  end.kind = ReplayEvent::End;
  end.at = 31;
  end.rounds = 2;
  end.shots = 7;
  add(end);
  return text;
}

TEST(ReplayFile, WhatIsWrittenReadsBack) {
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(SampleText(), r, error)) << error;
  EXPECT_EQ(r.game, "1.0");
  EXPECT_EQ(r.width, 800);
  EXPECT_EQ(r.settings[SettingIndex(Resolution)], Mode800x600);
  ASSERT_EQ(r.seats.size(), 2u);
  EXPECT_EQ(r.seats[0].name, "Ann #1");
  EXPECT_EQ(r.seats[1].name, std::string("Bj\x9Brn \"x\"", 10));
  ASSERT_EQ(r.events.size(), 8u);
  EXPECT_EQ(r.events[1].at, 4u);  // stamps are kept as differences and add up again
  EXPECT_TRUE(r.events[1].key.extended);
  EXPECT_EQ(r.events[1].key.code, 'H');
  EXPECT_FALSE(r.events[2].key.extended);  // a typed capital H is not Up
  EXPECT_EQ(r.events[3].key.code, 200);
  EXPECT_TRUE(r.events[3].key.extended);
  EXPECT_EQ(r.events[5].seed, 4000000000u);
  EXPECT_EQ(r.events[6].hash, 0x0123456789abcdefull);
  EXPECT_EQ(r.events[6].shot, 7);
  EXPECT_TRUE(r.complete);
}

// Computer seats: the level that played and, when Tab changed it in the setup, the kind the setup
// opened with (a replay starts the seats there, so that the recorded Tabs end where they did).
TEST(ReplayFile, SeatKindsReadBack) {
  Replay r = Sample();
  // Each seat gives the level that played, the level at setup and the name. The header adds
  // "from:" where the two levels differ, so seat 2 with 3 and 3 has none.
  r.seats = {{0, 0, "Ann"}, {3, 3, "Osric Vell"}, {4, 0, "Bo"}, {0, 2, "Cy"}};
  const std::string header = ReplayHeaderText(r);
  EXPECT_NE(header.find("seat 2 computer:3 \"Osric Vell\"\n"), std::string::npos) << header;
  EXPECT_NE(header.find("seat 3 computer:4 from:human \"Bo\"\n"), std::string::npos) << header;
  EXPECT_NE(header.find("seat 4 human from:computer:2 \"Cy\"\n"), std::string::npos) << header;
  Replay back;
  std::string error;
  // A header with no events after it is accepted.
  ASSERT_TRUE(ParseReplay(header, back, error)) << error;
  ASSERT_EQ(back.seats.size(), 4u);
  const int level[] = {0, 3, 4, 0}, setup[] = {0, 3, 0, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.seats[i].level, level[i]) << i;
    EXPECT_EQ(back.seats[i].setupLevel, setup[i]) << i;
  }
  EXPECT_EQ(back.seats[2].name, "Bo");
}

// A file written before there were computer seats (every seat "human") reads as it did.
TEST(ReplayFile, HumanOnlyFilesOfVersionOneRead) {
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(SampleText(), r, error)) << error;
  ASSERT_EQ(r.seats.size(), 2u);
  EXPECT_EQ(r.seats[0].level, 0);
  EXPECT_EQ(r.seats[0].setupLevel, 0);
  // The writer must also keep to the old form when every seat is human, or this sample would no
  // longer stand for such a file.
  EXPECT_EQ(SampleText().find("computer"), std::string::npos);
}

// A held key that the system repeats is one line: "k D KEY *N" is N presses, D reads apart, and
// stays one event however long the row.
TEST(ReplayFile, ARowOfOneKeyIsOneLine) {
  std::string text = SampleText();
  text.replace(text.find("k 0 Space\n"), 10, "k 0 Space\nk 2 Left *3\n");
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(text, r, error)) << error;
  ASSERT_EQ(r.events.size(), 9u);
  const ReplayEvent& row = r.events[5];
  EXPECT_EQ(row.kind, ReplayEvent::Key);
  EXPECT_TRUE(row.key.extended);
  EXPECT_EQ(row.key.code, 'K');
  EXPECT_EQ(row.at, 11u);  // two reads after the Space at read 9
  EXPECT_EQ(row.count, 3u);
  EXPECT_EQ(row.every, 2u);
  EXPECT_EQ(ReplayEventLast(row), 15u);
  EXPECT_EQ(r.events[6].kind, ReplayEvent::Seed);
  EXPECT_EQ(r.events[6].at, 15u);  // "s 0": at the row's last press
  EXPECT_EQ(ReplayEventLine(row, 9), "k 2 Left *3\n");
  EXPECT_EQ(ReplayKeyRunLine({'K', true}, 2, 3), "k 2 Left *3\n");
  EXPECT_EQ(ReplayKeyRunLine({'K', true}, 2, 1), "k 2 Left\n");
}

// A short file of long rows (the run counts a stranger can write) takes memory for its lines,
// not for the presses they stand for; a row at one read is never more than the key buffer holds.
TEST(ReplayFile, RunCountsCostTheirLinesOnly) {
  std::string text = SampleText();
  const std::string end = text.substr(text.find("e 1 "));
  text.resize(text.find("e 1 "));
  std::string rows;
  while (rows.size() < 1024) rows += "k 1 Up *1048576\n";
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(text + rows, r, error)) << error;
  EXPECT_LE(r.events.size(), 8u + rows.size() / 16);
  EXPECT_EQ(ReplayEventLast(r.events.back()), 30u + (rows.size() / 16) * 1048576u);

  EXPECT_FALSE(ParseReplay(text + "k 0 Up *16\n", r, error));
  EXPECT_EQ(error, "line 33: bad repeat *16");
  EXPECT_TRUE(ParseReplay(text + "k 0 Up *15\n", r, error)) << error;
}

TEST(ReplayFile, KeysReadLikeAKeyScript) {
  // The extended flag decides the meaning: 'H' with it is the Up key, without it a typed letter.
  EXPECT_EQ(KeyToken({'H', true}), "Up");
  EXPECT_EQ(KeyToken({'Q', true}), "PgDn");
  EXPECT_EQ(KeyToken({' ', false}), "Space");
  EXPECT_EQ(KeyToken({'#', false}), "#");
  // Codes that don't print are given as '#' and the decimal number, while a typed '#' stands
  // alone.
  EXPECT_EQ(KeyToken({134, false}), "#134");
  EXPECT_EQ(KeyToken({0, false}), "#0");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Damage {
  const char* name;
  std::string from, to;  // the first occurrence of `from` becomes `to`
  std::string message;
};

class ReplayDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ReplayDamage, IsRefusedWithWhereAndWhat) {
  const Damage& d = GetParam();
  std::string text = SampleText();
  const auto at = text.find(d.from);
  // If the sample no longer contains the piece, the case would damage nothing, so it stops here
  // and names the piece.
  ASSERT_NE(at, std::string::npos) << d.from;
  text.replace(at, d.from.size(), d.to);
  Replay r;
  std::string error;
  EXPECT_FALSE(ParseReplay(text, r, error));
  EXPECT_EQ(error, d.message);
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayDamage,
    ::testing::Values(
        Damage{"OtherGame", "BRUNOK-REPLAY 1", "PK\x03\x04", "not a replay file of this game"},
        Damage{"NewerFormat", "BRUNOK-REPLAY 1", "BRUNOK-REPLAY 3",
               "replay format version 3, this program reads versions 1 to 2"},
        Damage{"SettingMissing", "cfg FastShot true\n", "",
               "line 6: expected the setting FastShot"},
        Damage{"BadFlag", "cfg NoWind true", "cfg NoWind yes", "line 5: bad flag yes"},
        Damage{"SettingOutOfRange", "cfg Rounds 7", "cfg Rounds 70000",
               "line 11: bad number 70000"},
        Damage{"ScreenNotTheMode", "screen 800 600", "screen 640 480",
               "line 21: the screen size does not fit the Resolution setting"},
        Damage{"TooManyPlayers", "players 2", "players 9", "line 22: bad number of players"},
        Damage{"SeatsOutOfOrder", "seat 2", "seat 3", "line 24: bad seat"},
        Damage{"UnknownSeat", "seat 1 human", "seat 1 robot", "line 23: unknown seat kind robot"},
        Damage{"LevelPastTheTop", "seat 1 human", "seat 1 computer:5",
               "line 23: unknown seat kind computer:5"},
        Damage{"LevelMissing", "seat 1 human",
               "seat 1 computer:", "line 23: unknown seat kind computer:"},
        Damage{"UnknownSetupKind", "seat 1 human", "seat 1 human from:robot",
               "line 23: unknown seat kind from:robot"},
        Damage{"BadName", "#35;1\"", "#35;1", "line 23: bad player name"},
        Damage{"BadKey", "k 4 Up", "k 4 Uq", "line 27: bad key Uq"},
        Damage{"KeyCodeTooBig", "ext#200", "ext#256", "line 29: bad key ext#256"},
        Damage{"BadRepeat", "k 4 Up", "k 4 Up *1", "line 27: bad repeat *1"},
        Damage{"RepeatPastTheLimit", "k 4 Up", "k 4 Up *99999999", "line 27: bad repeat *99999999"},
        Damage{"MoreKeysAtOneReadThanTheBufferHolds", "k 4 Up", "k 0 Up *1048576",
               "line 27: bad repeat *1048576"},
        Damage{"NegativeStamp", "k 4 Up", "k -4 Up", "line 27: bad event"},
        Damage{"BadChecksum", "0123456789abcdef", "0123456789abcdeg",
               "line 32: bad checksum 0123456789abcdeg"},
        Damage{"ShortChecksum", "0123456789abcdef", "0123", "line 32: bad checksum line"},
        Damage{"UnknownEvent", "s 0 4000000000", "q 0 4000000000", "line 31: unknown event q"},
        Damage{"SeedTooBig", "s 0 4000000000", "s 0 5000000000", "line 31: bad seed"},
        Damage{"EventsAfterTheEnd", "e 1 2 7\n", "e 1 2 7\nk 0 Up\n",
               "line 34: events after the end of the match"},
        Damage{"CutInTheHeader", "players 2", "", "line 22: expected \"players\""}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(ReplayFile, CutAfterAShotIsAReplayUpToThatShot) {
  std::string text = SampleText();
  // Cuts just before the end line, so the text stops after a complete checksum line.
  text = text.substr(0, text.find("e 1 "));
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(text, r, error)) << error;
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.events.back().kind, ReplayEvent::Check);
}

TEST(ReplayFile, EmptyOrCutHeader) {
  Replay r;
  std::string error;
  EXPECT_FALSE(ParseReplay("", r, error));
  EXPECT_EQ(error, "the file is empty");
  // Damage inside a header names a line, but a header that simply stops gets this general message.
  EXPECT_FALSE(ParseReplay("BRUNOK-REPLAY 1\ngame 1.0\n", r, error));
  EXPECT_EQ(error, "the file ends inside its header");
}

// FNV-1a 64 as published: the empty input and "a".
TEST(ReplayChecksum, Fnv1a64KnownValues) {
  Fnv1a64 empty;
  // With no input the value is the starting constant of FNV-1a.
  EXPECT_EQ(empty.Value(), 0xcbf29ce484222325ull);
  Fnv1a64 a;
  a.Byte('a');
  EXPECT_EQ(a.Value(), 0xaf63dc4c8601ec8cull);
  // Little-endian layout: Int16(0x6162) hashes the bytes 'b', 'a'.
  Fnv1a64 ba, bytes;
  // Int16 must feed the low byte 0x62 ('b') first. The hash depends on byte order, so swapping the
  // two would change the checksums and old recordings would stop matching.
  ba.Int16(0x6162);
  bytes.Byte('b');
  bytes.Byte('a');
  EXPECT_EQ(ba.Value(), bytes.Value());
}

}  // namespace
