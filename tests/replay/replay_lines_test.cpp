// The recordings' second format: a line a shot, an event a token. What is written reads back as
// the same presses, seeds and checksums; the tokens mean what the README says; damage is refused
// with the line and what is wrong.
#include "replay/replay_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/keys.h"
#include "replay/replay_file.h"

namespace {

std::string Header() {
  Replay r;
  r.game = "1.0";
  r.started = "2024-05-01 12:00:00";
  r.width = 640;
  r.height = 480;
  for (int i = 0; i < SettingCount; ++i) r.settings[i] = Settings[i].IsFlag() ? 0 : 2;
  r.seats = {{0, 0, "Ann"}, {2, 0, "Bo"}};
  return ReplayHeaderText(r);
}

// Every press on its own, with its read, and every other event as it is.
struct Press {
  Keystroke key;
  std::uint64_t at;
};
std::vector<Press> Presses(const std::vector<ReplayEvent>& events) {
  std::vector<Press> presses;
  for (const ReplayEvent& e : events) {
    if (e.kind != ReplayEvent::Key) continue;
    for (std::uint32_t i = 0; i < e.count; ++i) presses.push_back({e.key, e.at + e.every * i});
  }
  return presses;
}

ReplayEvent KeyAt(std::uint64_t at, Keystroke key) {
  ReplayEvent e;
  e.kind = ReplayEvent::Key;
  e.at = at;
  e.key = key;
  return e;
}
ReplayEvent SeedAt(std::uint64_t at, std::uint32_t seed) {
  ReplayEvent e;
  e.kind = ReplayEvent::Seed;
  e.at = at;
  e.seed = seed;
  return e;
}
ReplayEvent CheckAt(std::uint64_t at, int round, int shot, std::uint64_t hash) {
  ReplayEvent e;
  e.kind = ReplayEvent::Check;
  e.at = at;
  e.round = round;
  e.shot = shot;
  e.hash = hash;
  return e;
}

// The README's tokens, read by hand: each event's read, key and value.
TEST(ReplayLines, TokensMeanWhatTheReadmeSays) {
  const std::string lines =
      "c N1'A2n*2/1U3L*3/2S=14 250= 27:1:00001\n"
      "c U2L*2=-2:0000a\n"
      "e 5:1:2\n";
  const std::string text = Header() + lines;
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(text, r, error)) << error;
  EXPECT_EQ(r.version, 2);
  const Keystroke Enter{KeyEnter, false}, Up{ScanUp, true}, Left{ScanLeft, true};
  const std::vector<Press> presses = Presses(r.events);
  const std::vector<Press> want = {{Enter, 0},        {{'A', false}, 1}, {{'n', false}, 3},
                                   {{'n', false}, 4}, {Up, 4},           {Left, 7},
                                   {Left, 9},         {Left, 11},        {{' ', false}, 11},
                                   {Up, 289},         {Left, 291},       {Left, 293}};
  ASSERT_EQ(presses.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(presses[i].key.code, want[i].key.code) << i;
    EXPECT_EQ(presses[i].key.extended, want[i].key.extended) << i;
    EXPECT_EQ(presses[i].at, want[i].at) << i;
  }
  std::vector<const ReplayEvent*> others;
  for (const ReplayEvent& e : r.events) {
    if (e.kind != ReplayEvent::Key) others.push_back(&e);
  }
  ASSERT_EQ(others.size(), 6u);
  // A seed one read after the event before unless said; its value the last one, plus the reads
  // since it, plus what is written (in base 36: "14" is 40).
  EXPECT_EQ(others[0]->at, 12u);
  EXPECT_EQ(others[0]->seed, 52u);
  EXPECT_EQ(others[1]->at, 262u);
  EXPECT_EQ(others[1]->seed, 302u);
  EXPECT_EQ(others[2]->at, 289u);
  EXPECT_EQ(others[2]->round, 1);
  EXPECT_EQ(others[2]->shot, 1);
  EXPECT_EQ(others[2]->hash, 1ull << 34);
  EXPECT_EQ(others[3]->seed, 332u);
  // A checksum without a distance has the last one's; the next shot of the same round.
  EXPECT_EQ(others[4]->at, 321u);
  EXPECT_EQ(others[4]->shot, 2);
  EXPECT_EQ(others[4]->hash, 10ull << 34);
  EXPECT_EQ(others[5]->kind, ReplayEvent::End);
  EXPECT_EQ(others[5]->at, 326u);
  EXPECT_TRUE(r.complete);

  // Written again, the lines are these, with the digests of a round's first shot and the end.
  ReplayLines again;
  again.SetHeader(Header());
  for (const ReplayEvent& e : r.events) again.Add(e);
  std::string written = again.TakeLines();
  for (std::size_t at; (at = written.find(" !")) != std::string::npos;) {
    written.erase(at, written.find('\n', at) - at);
  }
  EXPECT_EQ(written, lines);
}

struct Events {
  const char* name;
  std::vector<ReplayEvent> events;
};

class WrittenEvents : public ::testing::TestWithParam<Events> {};

// Written and read again: the same presses at the same reads, the same seeds and checksums (in
// the bits a line keeps), the seats taken, and a digest that fits.
TEST_P(WrittenEvents, ReadBackTheSame) {
  const std::vector<ReplayEvent>& events = GetParam().events;
  ReplayLines lines;
  const std::string header = Header();
  lines.SetHeader(header);
  for (const ReplayEvent& e : events) lines.Add(e);
  const std::string text = header + lines.TakeLines();
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(text, r, error)) << error << "\n" << text;
  const std::vector<Press> want = Presses(events), got = Presses(r.events);
  ASSERT_EQ(got.size(), want.size()) << text;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].key.code, want[i].key.code) << i << "\n" << text;
    EXPECT_EQ(got[i].key.extended, want[i].key.extended) << i;
    EXPECT_EQ(got[i].at, want[i].at) << i << "\n" << text;
  }
  std::vector<ReplayEvent> others;
  for (const ReplayEvent& e : r.events) {
    if (e.kind != ReplayEvent::Key) others.push_back(e);
  }
  std::size_t i = 0;
  for (const ReplayEvent& e : events) {
    if (e.kind == ReplayEvent::Key) continue;
    ASSERT_LT(i, others.size());
    const ReplayEvent& back = others[i++];
    EXPECT_EQ(back.kind, e.kind);
    EXPECT_EQ(back.at, e.at);
    EXPECT_EQ(back.seed, e.seed);
    EXPECT_EQ(back.round, e.round);
    EXPECT_EQ(back.shot, e.shot);
    EXPECT_EQ(back.hash, e.hash & back.hashMask);
    EXPECT_EQ(back.seat, e.seat);
    EXPECT_EQ(back.level, e.level);
  }
  EXPECT_EQ(i, others.size()) << text;
  // Printed one event a line (--lines), it is a file of the first format with the same presses.
  Replay printed;
  ASSERT_TRUE(ParseReplay(ReplayAsLines(r), printed, error)) << error;
  EXPECT_EQ(printed.version, 1);
  const std::vector<Press> again = Presses(printed.events);
  ASSERT_EQ(again.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(again[k].at, want[k].at) << k;
}

std::vector<ReplayEvent> EveryKindOfKey() {
  std::vector<ReplayEvent> e;
  std::uint64_t at = 0;
  // Capitals, the marks a token uses, digits after a digit distance, an extended key without a
  // name, code 0 and 255: each a key of its own.
  for (const int c : {'A', 'Z', '=', ':', '!', '*', '/', '#', '\'', '-', '0', '7', 'a', '~'}) {
    e.push_back(KeyAt(at += 12, {static_cast<std::uint8_t>(c), false}));
  }
  e.push_back(KeyAt(at += 1, {200, true}));
  e.push_back(KeyAt(at += 1, {0, false}));
  e.push_back(KeyAt(at += 1, {255, false}));
  for (const NamedKey& k : NamedKeys) e.push_back(KeyAt(at += 2, {k.code, k.extended}));
  e.push_back(CheckAt(at += 5, 1, 1, 0x0123456789abcdefull));
  return e;
}

std::vector<ReplayEvent> HeldKeysAndRows() {
  std::vector<ReplayEvent> e;
  const Keystroke Left{ScanLeft, true}, Eight{'8', false};
  // A held arrow: the first press, the first repeat 3 reads later, then every 2.
  std::uint64_t at = 10;
  e.push_back(KeyAt(at, Left));
  e.push_back(KeyAt(at += 3, Left));
  for (int i = 0; i < 30; ++i) e.push_back(KeyAt(at += 2, Left));
  // Digits a read apart, then the same digit two reads later, then a row at one read: fifteen
  // keys, what the buffer holds, and one more at that read.
  for (int i = 0; i < 5; ++i) e.push_back(KeyAt(at += 1, Eight));
  e.push_back(KeyAt(at += 2, Eight));
  for (int i = 0; i < 16; ++i) e.push_back(KeyAt(at, Eight));
  // A row given as one event, as a reader keeps it: a thousand presses, 4 reads apart.
  ReplayEvent row = KeyAt(at += 7, Left);
  row.count = 1000;
  row.every = 4;
  e.push_back(row);
  e.push_back(KeyAt(ReplayEventLast(row) + 4, Left));
  e.push_back(CheckAt(ReplayEventLast(row) + 90, 1, 1, 42));
  return e;
}

std::vector<ReplayEvent> SeedsRoundsAndSeats() {
  std::vector<ReplayEvent> e;
  // Seeds behind the reads, far ahead, and across the clock's wrap.
  e.push_back(SeedAt(0, 7919));
  e.push_back(SeedAt(0, 7919));
  e.push_back(SeedAt(5, 100));
  e.push_back(SeedAt(6, 4000000000u));
  e.push_back(SeedAt(900, 12));
  e.push_back(CheckAt(927, 1, 1, ~0ull));
  e.push_back(KeyAt(927, {' ', false}));
  ReplayEvent seat;
  seat.kind = ReplayEvent::Seat;
  seat.at = 930;
  seat.seat = 2;
  seat.level = 3;
  e.push_back(seat);  // in the middle of a shot: the keys before it keep their line
  e.push_back(KeyAt(931, {' ', false}));
  e.push_back(SeedAt(932, 5000));
  e.push_back(CheckAt(960, 1, 2, 0));
  e.push_back(CheckAt(960, 3, 1, 1ull << 63));  // a round without a shot between
  e.push_back(CheckAt(1000, 3, 2, 77ull << 40));
  ReplayEvent end;
  end.kind = ReplayEvent::End;
  end.at = 1001;
  end.rounds = 3;
  end.shots = 4;
  e.push_back(end);
  return e;
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenEvents,
                         ::testing::Values(Events{"EveryKindOfKey", EveryKindOfKey()},
                                           Events{"HeldKeysAndRows", HeldKeysAndRows()},
                                           Events{"SeedsRoundsAndSeats", SeedsRoundsAndSeats()}),
                         [](const ::testing::TestParamInfo<Events>& p) {
                           return std::string(p.param.name);
                         });

// A held key costs one token, however long it is held.
TEST(ReplayLines, AHeldKeyIsOneToken) {
  ReplayLines lines;
  lines.SetHeader(Header());
  lines.Add(KeyAt(0, {ScanUp, true}));
  for (std::uint64_t at = 3; at < 3 + 2 * 500; at += 2) lines.Add(KeyAt(at, {ScanUp, true}));
  lines.Add(CheckAt(2000, 1, 1, 0));
  EXPECT_EQ(lines.TakeLines().rfind("c U3U*500/2 ", 0), 0u);
}

struct Damage {
  const char* name;
  std::string line;  // the events' only line
  std::string message;
};

class DamagedLine : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLine, IsRefusedWithWhereAndWhat) {
  const std::string header = Header();
  Replay r;
  std::string error;
  EXPECT_FALSE(ParseReplay(header + GetParam().line + "\n", r, error));
  const int line = static_cast<int>(std::count(header.begin(), header.end(), '\n')) + 1;
  EXPECT_EQ(error, "line " + std::to_string(line) + ": " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLine,
    ::testing::Values(
        Damage{"UnknownLine", "x 1U", "bad event line"},
        Damage{"UnnamedCapital", "k 1V", "bad key 1V"},
        Damage{"CodePastAByte", "k 1#256", "bad key 1#256"},
        Damage{"RowOfOne", "k U*1/2", "bad key row *1/2"},
        Damage{"RowPastTheLimit", "k U*1048577/1", "bad key row *1048577/1"},
        Damage{"MoreAtOneReadThanTheBufferHolds", "k U*16/0", "bad key row *16/0"},
        Damage{"DistancePastTheLimit", "k 99999999999999999U", "bad distance 99999999999999999U"},
        Damage{"SeedPastTheClock", "k =zzzzzzz", "bad seed zzzzzzz"},
        Damage{"ChecksumOnAKeyLine", "k U :1:00000", "a checksum on a line of keys"},
        Damage{"ShotWithoutChecksum", "c U S", "the line has no checksum or end"},
        Damage{"ChecksumTooShort", "c U :1:0000", "bad checksum 1:0000"},
        Damage{"ShotBeforeAnyRound", "c U :00000", "bad checksum 00000"},
        Damage{"EventAfterTheChecksum", "c :1:00000 U", "an event after the line's last U"},
        Damage{"DigestThatDiffers", "c :1:00000 !0123456789a",
               "the file was changed before this line (its digest differs)"},
        Damage{"SeatOutOfRange", "p 3 9 computer:2", "bad seat line"},
        // A byte an event, as no match writes: memory stays within a few times the file.
        Damage{"MoreEventsThanTheFileHolds", "k " + std::string(2000, 'N'),
               "more events than a file of this size holds"}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

}  // namespace
