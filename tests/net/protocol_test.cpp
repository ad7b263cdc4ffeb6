// The wire format of a networked match: every message goes out and comes back the same, and a
// frame that no honest peer sends (unknown type, wrong size, a key no keyboard gives, a name the
// name entry refuses, a length over 1 KiB, a flood) stops the reader.
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

using namespace net;

namespace {

// Sends messages through Encode and a fresh FrameReader, then hand-made bytes through the same
// reader, to pin down what is taken and what is refused. Hello, Key and Frame build the input;
// RoundTrips and HostileFrames gather it into tables that the parameterised tests walk row by row.
// Further tests give the reader partial input, check NameAccepted, and drive FloodGuard and
// KeyPace. Those two are handed the time in milliseconds as an argument, so no test has to wait
// for a clock.
Message Hello() {
  Message m;
  m.type = Type::Hello;
  m.version = ProtocolVersion;
  m.dataHash = 0x0123456789abcdefull;
  m.buildId = "abc123 gcc 12.2 libstdc++ native";
  m.name = "Ann";
  return m;
}

Message Key(std::uint8_t code, bool extended) {
  Message m;
  m.type = Type::Key;
  m.machine = 2;
  m.at = 0x100000001ull;  // past 32 bits
  m.key = {code, extended};
  return m;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Decodes a whole frame as the reader would; "" on success, else the error.
std::string Decode(const std::string& frame, Message& out) {
  FrameReader r;
  r.Feed(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
  switch (r.Next(out)) {
    case FrameReader::Frame: return "";
    case FrameReader::NeedMore: return "need more";
    case FrameReader::Bad: return r.Error();
  }
  return "?";
}

// A frame of the given type byte and payload, with its length field.
std::string Frame(std::uint8_t type, const std::string& payload) {
  // The length counts the type byte and the payload but not its own two bytes, low byte first:
  // "abc" gives n = 4 and the bytes 4, 0, type, a, b, c.
  const std::size_t n = payload.size() + 1;
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8),
                     static_cast<char>(type)} +
         payload;
}

struct RoundTrip {
  const char* name;
  Message message;
};

std::vector<RoundTrip> RoundTrips() {
  std::vector<RoundTrip> cases;
  cases.push_back({"Hello", Hello()});
  Message start;
  start.type = Type::Start;
  start.machine = 1;
  start.machines = 3;
  // Seats go round the three machines as 0, 1, 2, 0 and so on; seat 7 is then overwritten with the
  // computer's mark, so that value makes the trip as well.
  for (int i = 0; i < MaxSeats; ++i) start.seats[i] = static_cast<std::uint8_t>(i % 3);
  start.seats[7] = ComputerSeat;
  // From the second setting on the values are negative (0, -300, -600), so a sign lost in the two
  // bytes would show.
  for (int i = 0; i < SettingCount; ++i) start.settings[i] = static_cast<std::int16_t>(-i * 300);
  start.started = 1700000000;
  cases.push_back({"Start", start});
  cases.push_back({"ExtendedKey", Key(ScanPgDn, true)});
  cases.push_back({"NordicLetter", Key(157, false)});
  Message mark;
  mark.type = Type::Mark;
  mark.machine = 7;
  mark.at = ~0ull;
  cases.push_back({"Mark", mark});
  Message computer;
  computer.type = Type::Computer;
  computer.machine = 2;
  computer.at = 4711;
  cases.push_back({"ComputerTakesSeats", computer});
  Message seed;
  seed.type = Type::Seed;
  seed.index = 12;
  seed.seed = 0xfedcba98u;
  cases.push_back({"Seed", seed});
  Message check;
  check.type = Type::Check;
  check.machine = 1;
  check.shot = 40;
  check.hash = 0xcbf29ce484222325ull;
  cases.push_back({"Check", check});
  Message verdict;
  verdict.type = Type::Verdict;
  verdict.machine = NoMachine;
  verdict.shot = 40;
  cases.push_back({"VerdictAgreed", verdict});
  Message lobby;
  lobby.type = Type::Lobby;
  lobby.machine = 2;
  lobby.rttMs = 103;
  lobby.agrees = 1;
  lobby.name = "Bo";
  cases.push_back({"Lobby", lobby});
  // push_back stored a copy, so the same variable can be turned into the refused line; its name
  // stays "Bo".
  lobby.machine = NoMachine;  // a machine the host refused
  lobby.rttMs = 0;
  lobby.agrees = 0;
  cases.push_back({"LobbyRefused", lobby});
  Message bye;
  bye.type = Type::Bye;
  bye.reason = static_cast<std::uint8_t>(ByeReason::Differs);
  cases.push_back({"Bye", bye});
  Message token;
  token.type = Type::Token;
  token.seatToken = 0x8877665544332211ull;
  cases.push_back({"SeatToken", token});
  Message rejoin = token;
  rejoin.type = Type::Rejoin;
  cases.push_back({"Rejoin", rejoin});
  Message resume;
  resume.type = Type::Resume;
  resume.at = 0x100000002ull;
  cases.push_back({"Resume", resume});
  Message history;
  history.type = Type::History;
  // One entry of each kind the stream carries, with a key both first and last, so the reader has
  // to step over entries of different lengths correctly to reach the end.
  history.entries = {Key(ScanLeft, true), mark, seed, computer, Key('q', false)};
  cases.push_back({"HistoryOfEachKind", history});
  // As many keys as one frame holds: 13 bytes each with their length byte.
  Message full;
  full.type = Type::History;
  // 78 entries of 13 bytes are 1014, and the type and count bytes make 1016 of the 1024 allowed; a
  // 79th would need 1029.
  for (int i = 0; i < 78; ++i) full.entries.push_back(Key('a', false));
  cases.push_back({"HistoryFullFrame", full});
  return cases;
}

class WireRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(WireRoundTrip, ComesBackAsSentAndEncodesTheSame) {
  const Message& sent = GetParam().message;
  const std::string frame = Encode(sent);
  // The limit covers what the length field counts, so the two bytes of the field itself come on
  // top.
  ASSERT_LE(frame.size(), 2 + MaxFrameBytes);
  Message got;
  ASSERT_EQ(Decode(frame, got), "");
  EXPECT_EQ(got.type, sent.type);
  // Every field the type carries is compared by encoding again: the bytes are the message.
  EXPECT_EQ(Encode(got), frame);
}

INSTANTIATE_TEST_SUITE_P(Messages, WireRoundTrip, ::testing::ValuesIn(RoundTrips()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Wire, NumbersAreLittleEndianAfterALengthThatCountsTheTypeByte) {
  Message m;
  m.type = Type::Seed;
  m.index = 1;
  m.seed = 0x04030201u;
  const std::string frame = Encode(m);
  // The length 9 is the type byte (6) and two numbers of four bytes. The seed 0x04030201 comes out
  // as 1, 2, 3, 4, lowest byte first.
  EXPECT_EQ(Bytes(frame), (std::vector<std::uint8_t>{9, 0, 6, 1, 0, 0, 0, 1, 2, 3, 4}));
}

TEST(Wire, FramesSplitAnywhereAndRunTogetherReadBack) {
  const std::string stream = Encode(Hello()) + Encode(Key('a', false)) + Encode(Key(ScanUp, true));
  FrameReader r;
  std::vector<Type> got;
  // One byte at a time puts a cut at every possible place, and the reader is drained after each,
  // so it must keep its half-read frame between calls.
  for (char c : stream) {
    const auto b = static_cast<std::uint8_t>(c);
    r.Feed(&b, 1);
    Message m;
    while (r.Next(m) == FrameReader::Frame) got.push_back(m.type);
  }
  EXPECT_EQ(got, (std::vector<Type>{Type::Hello, Type::Key, Type::Key}));
}

struct Hostile {
  const char* name;
  std::string frame;
  std::string error;  // a part of the reader's error
};

std::vector<Hostile> HostileFrames() {
  std::string hello = Encode(Hello());
  std::string key = Encode(Key('a', false));
  std::vector<Hostile> cases;
  // Frame writes whatever type and payload it is given, and Encode does not refuse bad fields
  // either, as the later rows rely on. The refusals tested here are therefore the reader's own.
  cases.push_back({"UnknownType", Frame(99, "abc"), "unknown message type 99"});
  cases.push_back({"TypeZero", Frame(0, ""), "unknown message type 0"});
  // substr(3) skips the two length bytes and the type byte, leaving the payload; size() - 4 drops
  // the last byte too. Frame then writes a length that fits, so the frame is complete and only its
  // size is wrong for a key.
  cases.push_back({"KeyOneByteShort", Frame(4, key.substr(3, key.size() - 4)), "wrong size"});
  cases.push_back({"KeyOneByteLong", Frame(4, key.substr(3) + "x"), "wrong size"});
  cases.push_back({"PingEmpty", Frame(10, ""), "wrong size"});
  cases.push_back({"ControlCharacterKey", Encode(Key(1, false)), "no keyboard gives"});
  cases.push_back({"ByteAboveTheLetters", Encode(Key(200, false)), "no keyboard gives"});
  cases.push_back({"ExtendedF1", Encode(Key(59, true)), "no keyboard gives"});
  std::string flag = key;
  // The extended flag is the last byte of a key and may be 0 or 1 only.
  flag.back() = 2;
  cases.push_back({"ExtendedFlagTwo", flag, "no keyboard gives"});
  Message m = Hello();
  m.name = "Ann;rm";
  cases.push_back({"NameWithPunctuation", Encode(m), "name entry would refuse"});
  m.name = "";
  cases.push_back({"EmptyName", Encode(m), "name entry would refuse"});
  m = Hello();
  m.buildId = "a\nb";
  cases.push_back({"BuildIdWithNewline", Encode(m), "not printable"});
  // A name that says it is longer than the frame holds.
  std::string cut = hello.substr(0, hello.size() - 1);
  // The length field is lowered to match the missing byte. Left as it was, the reader would take
  // the first byte of the next frame for the name's last letter; now the frame ends after "An"
  // while the name still claims three letters.
  cut[0] = static_cast<char>(cut[0] - 1);
  cases.push_back({"NameRunsPastTheFrame", cut, "wrong size"});
  Message mark;
  mark.type = Type::Mark;
  // Machines count from 0 and 7 passes in the round trips, so 8 is the first number out of range.
  mark.machine = 8;
  cases.push_back({"MachineNine", Encode(mark), "out of range"});
  Message lobby;
  lobby.type = Type::Lobby;
  lobby.machine = NoMachine;
  // A refused machine has no number and agrees = 0, as in the LobbyRefused round trip; with agrees
  // = 1 the line contradicts itself.
  lobby.agrees = 1;
  lobby.name = "Bo";
  cases.push_back({"LobbyAgreeingMachineOfNoNumber", Encode(lobby), "lobby line out of range"});
  Message start;
  start.type = Type::Start;
  start.machine = 1;
  start.machines = 2;
  // With two machines only 0 and 1 can own a seat.
  start.seats[3] = 2;
  cases.push_back({"SeatOfNoMachine", Encode(start), "seat of no machine"});
  // A History frame carries stream messages only, each as honest as on its own.
  const std::string helloEntry = hello.substr(2);
  // A history payload is a count byte, then for each entry a length byte and the entry without its
  // two-byte frame length. The braces matter: std::string{1, c} is the two bytes 1 and c, while
  // std::string(1, c) would be a single c.
  cases.push_back({"HistoryCarryingAHello",
                   Frame(18, std::string{1, static_cast<char>(helloEntry.size())} + helloEntry),
                   "history entry of type 1"});
  const std::string badKey = Encode(Key(1, false)).substr(2);
  cases.push_back({"HistoryCarryingAKeyNoKeyboardGives",
                   Frame(18, std::string{1, static_cast<char>(badKey.size())} + badKey),
                   "no keyboard gives"});
  const std::string goodKey = key.substr(2);
  // The count says 2 but one key follows. The test appends another good frame to the stream, and
  // the reader must not run on into it to find the second entry.
  cases.push_back({"HistoryCountingOneMoreThanItHolds",
                   Frame(18, std::string{2, static_cast<char>(goodKey.size())} + goodKey),
                   "wrong size"});
  cases.push_back({"HistoryEntryOfLengthZero", Frame(18, std::string{1, 0}), "wrong size"});
  // The size is passed because a literal taken as a C string would end at its first zero byte.
  cases.push_back({"LengthZero", std::string("\0\0", 2), "length of 0"});
  // Low byte first, 0x01 and 0x04 are 1 + 4 * 256 = 1025, one over the limit.
  cases.push_back({"LengthOverOneKiB", std::string("\x01\x04", 2), "length of 1025"});
  return cases;
}

class WireRefuses : public ::testing::TestWithParam<Hostile> {};

TEST_P(WireRefuses, TheFrameAndEverythingAfterIt) {
  const Hostile& c = GetParam();
  FrameReader r;
  // A good key follows each bad frame. The second call to Next below must still answer Bad, which
  // shows the reader does not skip the bad frame and carry on.
  const std::string stream = c.frame + Encode(Key('b', false));
  r.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  Message m;
  ASSERT_EQ(r.Next(m), FrameReader::Bad);
  EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
  // The error has to stay on one line even when the refused text holds a newline, as in
  // BuildIdWithNewline.
  EXPECT_EQ(r.Error().find('\n'), std::string::npos);
  EXPECT_EQ(r.Next(m), FrameReader::Bad);  // the peer is done for
}

INSTANTIATE_TEST_SUITE_P(Hostile, WireRefuses, ::testing::ValuesIn(HostileFrames()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Wire, AnOversizeLengthIsRefusedBeforeItsBytesArrive) {
  FrameReader r;
  // Only the length, 65535, has come. Bad rather than NeedMore means a peer cannot make the reader
  // collect that much first.
  const std::uint8_t head[] = {0xFF, 0xFF};
  r.Feed(head, 2);
  Message m;
  EXPECT_EQ(r.Next(m), FrameReader::Bad);
}

TEST(Wire, AFullSizeFrameIsWaitedFor) {
  FrameReader r;
  const std::uint8_t head[] = {0x00, 0x04, 10};  // 1024 bytes: a ping far too long
  r.Feed(head, 3);
  Message m;
  // 1024 is still within the limit, so the length alone is no ground for refusal; whether the size
  // suits the type is judged once the whole frame is there.
  EXPECT_EQ(r.Next(m), FrameReader::NeedMore);
}

TEST(Names, TheNameEntrysCharactersOnly) {
  EXPECT_TRUE(NameAccepted("Ann"));
  EXPECT_TRUE(NameAccepted("J. \x86r 2"));
  EXPECT_TRUE(NameAccepted(std::string(18, 'x')));
  EXPECT_FALSE(NameAccepted(std::string(19, 'x')));
  EXPECT_FALSE(NameAccepted("a_b"));
  EXPECT_FALSE(NameAccepted("a/b"));
}

struct Flood {
  const char* name;
  Type type;
  int count;      // frames sent...
  int spacingMs;  // ...this far apart
  bool admitted;  // all of them
};

class FloodLimits : public ::testing::TestWithParam<Flood> {};

TEST_P(FloodLimits, OverTheLimitWithinASecondIsRefused) {
  const Flood& c = GetParam();
  FloodGuard g;
  bool all = true;
  // Admit stands to the left of &&, so it is called for every frame even after one was refused;
  // the other way round the guard would stop seeing frames.
  for (int i = 0; i < c.count; ++i)
    all = g.Admit(c.type, 5000 + std::uint64_t(i) * c.spacingMs) && all;
  EXPECT_EQ(all, c.admitted);
}

// The spacing decides how many frames share a second. 200 marks 4 ms apart span 796 ms and pass,
// one more is refused; 30 keys 33 ms apart span 957 ms and pass, 31 at 32 ms span 960 ms and do
// not. The long runs send far more in total but keep under the limit in each second, so old frames
// must drop out of the count.
INSTANTIATE_TEST_SUITE_P(
    Rates, FloodLimits,
    ::testing::Values(Flood{"TwoHundredMarksInASecond", Type::Mark, 200, 4, true},
                      Flood{"TwoHundredAndOneMarks", Type::Mark, 201, 4, false},
                      Flood{"MarksAllDayAt190", Type::Mark, 2000, 6, true},
                      Flood{"ThirtyKeysInASecond", Type::Key, 30, 33, true},
                      Flood{"ThirtyOneKeys", Type::Key, 31, 32, false},
                      Flood{"KeysAllDayAt25", Type::Key, 500, 40, true}),
    [](const auto& c) { return std::string(c.param.name); });

// A sender that offers keys as fast as it likes, in bursts with pauses between, and lets them go
// at their pace: the receiver's guard never refuses one, and the pace is no slower than it
// promises (one key each 40 ms on the whole).
TEST(KeyPace, KeepsEveryLinkUnderTheReceiversLimit) {
  KeyPace pace;
  FloodGuard guard;
  int sent = 0, refused = 0;
  const std::uint64_t start = 10000;
  for (std::uint64_t now = start; now < start + 20000; ++now) {
    const bool offering = (now / 700) % 3 != 2;  // 1.4 s of keys, 0.7 s of nothing
    if (!offering) continue;
    // Take may release several keys in the same millisecond, and the guard gets each with that
    // same time.
    while (pace.Take(now)) {
      ++sent;
      if (!guard.Admit(Type::Key, now)) ++refused;
    }
  }
  EXPECT_EQ(refused, 0);
  // The floor is 20000 * 2 / 3 = 13333, and / 40 gives 333. Keys are on offer for 13200 ms of the
  // run, which at a strict 40 ms each would give only 330, so the pace has to make up a little of
  // the pauses with bursts.
  EXPECT_GE(sent, 20000 * 2 / 3 / 40);
}

}  // namespace
