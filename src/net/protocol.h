#pragma once
// The messages machines playing one match send each other, and their framing on the wire. A frame
// is a 16-bit little-endian length (1 ... MaxFrameBytes: the type byte and the payload), the type
// byte and the payload. Every number is little-endian. Nothing here names a file, carries a key
// script's token or any of the game's state: only keys at read indices, seeds, checksums and the
// lobby's few facts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "screen/keyboard.h"

namespace net {

constexpr std::uint16_t DefaultPort = 7315;
constexpr std::size_t MaxFrameBytes = 1024;  // after the length field: type byte and payload
constexpr std::uint8_t ProtocolVersion = 1;
constexpr int MaxMachines = 8;
constexpr int MaxSeats = 8;
constexpr std::uint8_t HostMachine = 0;
constexpr std::uint8_t ComputerSeat = 0xFE;  // a seat the host's computer player types for
constexpr std::uint8_t NoMachine = 0xFF;
constexpr std::size_t MaxBuildIdBytes = 200;
constexpr std::size_t MaxNameBytes = 18;  // as long as a player's name may be

enum class Type : std::uint8_t {
  Hello = 1,    // both ways at joining: protocol version, data hash, build id, the machine's name
  Refuse = 2,   // host to a joiner: why it may not join (then the host closes)
  Start = 3,    // host: your machine number, the seat table, the settings, the session's start
  Key = 4,      // a key entered at keyboard read `at` by the author `machine`
  Mark = 5,     // `machine` has nothing more up to and including read `at`
  Seed = 6,     // host: the clock value for the game's `index`-th seeding (sent ahead)
  Check = 7,    // `machine`'s battlefield checksum after shot `shot` (counted over the session)
  Verdict = 8,  // host: shot `shot` agreed everywhere (`machine` NoMachine) or `machine` differed
  Bye = 9,      // leaving, with a reason
  Ping = 10,
  Pong = 11,
  Lobby = 12,     // host: a machine of the lobby, its round-trip time and whether its build agrees
                  // (machine NoMachine, agrees 0: a machine the host refused)
  Dropped = 13,   // host: `machine` is gone; the match halts at read `at` (its last mark)
  Computer = 14,  // host: from read `at` on, the host's computer player types `machine`'s seats
  Token = 15,     // host to one joiner before Start: its seat token, to come back with
  Rejoin = 16,    // a joiner coming back, after its Hello: the seat token it was given
  Resume = 17,    // host to a machine coming back, before Start: from read `at` on it types again
  History = 18,   // host to a machine coming back: the match's stream so far, many messages a frame
  // A room of a match server (net/room_code.h): the server is the host, and the machine that made
  // the room is machine 0, which types what a host types and answers a drop (with Computer).
  Room = 19,   // server to a machine just in: the room's code (then it waits for the Hello)
  Begin = 20,  // the room's maker: start now, with these seats and its settings
};
// Begin's seat that goes round the machines in turn, as a host's without a seat list.
constexpr std::uint8_t InTurnSeat = 0xFD;

// The messages a History frame may carry: Key, Mark, Seed and Computer, each as its own frame
// without the length field, behind a one-byte length.
constexpr std::size_t MaxHistoryEntries = 255;

// Taken: a room of that code is there already (the maker draws another); NoRoom: no room of that
// code; Busy: one of the server's limits (its address has too many, or the server is full);
// HistoryFull: the room keeps no more of its match, so a machine cannot come back to it.
enum class RefuseReason : std::uint8_t {
  Build = 1,
  Protocol = 2,
  Full = 3,
  Started = 4,
  Taken = 5,
  NoRoom = 6,
  Busy = 7,
  HistoryFull = 8
};
// ServerEnds: the match server stops (or ends the room) and closes it.
enum class ByeReason : std::uint8_t {
  Quit = 1,
  Ended = 2,
  Differs = 3,
  Hostile = 4,
  ServerEnds = 5
};

struct Message {
  Type type = Type::Ping;
  std::uint8_t version = 0;    // Hello
  std::uint64_t dataHash = 0;  // Hello
  std::string buildId;         // Hello: printable ASCII
  std::string name;            // Hello, Lobby: as the name entry takes names; Room: the code
  std::uint8_t reason = 0;     // Refuse, Bye
  std::uint8_t machine = 0;    // Start (yours), Key, Mark, Check, Verdict, Lobby, Dropped, Computer
  std::uint8_t machines = 0;   // Start: how many machines play
  std::uint8_t seats[MaxSeats] = {};         // Start, Begin: seat i+1's machine, or ComputerSeat
  std::int16_t settings[SettingCount] = {};  // Start, Begin
  std::uint64_t started = 0;     // Start: the host's clock (seconds since 1970) at the start
  std::uint64_t at = 0;          // Key, Mark, Dropped, Computer: a keyboard read index
  Keystroke key;                 // Key
  std::uint32_t index = 0;       // Seed
  std::uint32_t seed = 0;        // Seed
  std::uint32_t shot = 0;        // Check, Verdict
  std::uint64_t hash = 0;        // Check
  std::uint32_t token = 0;       // Ping, Pong
  std::uint16_t rttMs = 0;       // Lobby
  std::uint8_t agrees = 0;       // Lobby: 1 when its build and data agree with the host's
  std::uint64_t seatToken = 0;   // Token, Rejoin
  std::vector<Message> entries;  // History: in the order the host sent them
};

// Whether a message of this type may travel inside a History frame.
bool InHistory(Type type);

// A key that some keyboard gives: the characters the hosts pass on (Enter, Esc, Tab, Backspace,
// 32 ... 126, å Å æ Æ ø Ø) or one of the eight extended keys.
bool KeyboardGives(Keystroke key);
// A name that the name entry would take: 1 ... 18 letters, digits, spaces, dots, å Å æ Æ ø Ø.
bool NameAccepted(std::string_view name);

// The whole frame, length field included.
std::string Encode(const Message& m);

// Reads frames out of a byte stream. A frame that is wrong in any way stops the reader for good:
// the peer that sent it is dropped.
class FrameReader {
 public:
  enum Result { Frame, NeedMore, Bad };
  // Appends received bytes; at most one frame's worth is kept waiting, so a length is checked
  // before anything is collected for it.
  void Feed(const std::uint8_t* data, std::size_t size);
  // The next whole message, or NeedMore, or Bad with `error` saying what was wrong.
  Result Next(Message& out);
  const std::string& Error() const { return error_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  bool bad_ = false;
  std::string error_;
};

// Decodes one frame's type byte and payload (no length field). False with a one-line error for
// an unknown type, a wrong size or a value no honest peer sends.
bool DecodeFrame(const std::uint8_t* data, std::size_t size, Message& out, std::string& error);

// What one peer may send in a second: 200 frames, 30 keys. Checked on every frame received.
// The sender's side of it is KeyPace.
class FloodGuard {
 public:
  static constexpr int FramesPerSecond = 200;
  static constexpr int KeysPerSecond = 30;
  // False once the peer has gone over either limit within one second (milliseconds of any clock).
  bool Admit(Type type, std::uint64_t nowMs);

 private:
  std::uint64_t frameTimes_[FramesPerSecond] = {};
  std::uint64_t keyTimes_[KeysPerSecond] = {};
  std::size_t frames_ = 0, keys_ = 0;  // counts received so far
};

// The pace keys leave at on one link, whoever typed them (the host passes on its joiners' keys
// on the same links as its own): one every EveryMs on average, up to Burst at once after a
// pause, so a held key's repeats keep up for a while and no second carries more than 28 keys,
// two fewer than the receiver's flood guard takes.
class KeyPace {
 public:
  static constexpr std::uint64_t EveryMs = 40;
  static constexpr std::uint64_t Burst = 3;
  // Whether a key may go now; if so it is counted.
  bool Take(std::uint64_t nowMs);

 private:
  std::uint64_t turn_ = 0;
};

// The host, or a room's server, sends the seeds this many seedings ahead of their use.
constexpr std::uint32_t SeedsAhead = 32;
// A seeding's clock value drawn from the match's luck (a 64-bit mix, its low 32 bits).
std::uint32_t SeedMix(std::uint64_t x);

}  // namespace net
