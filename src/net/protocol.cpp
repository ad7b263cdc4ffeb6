/*
 * Turns Message values into length-prefixed byte frames and back, and meters how fast frames and
 * keys may pass. Encode writes a frame through Writer and WritePayload. In the other direction
 * FrameReader collects stream bytes, cuts out one frame at a time and hands it to DecodeFrame,
 * which picks a step by the type byte and lets it read through a Reader. Each payload's layout
 * therefore stands twice, in WritePayload and in its Read function, and the two must change
 * together. History frames nest: their entries go through Encode and DecodeFrame again.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cstring>

namespace net {

namespace {

// Appends numbers low byte first by shifting, so the result does not depend on the machine's own
// byte order: U16(0x0102) appends 02, then 01.
class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  // The length goes out as one byte, so a text must not exceed 255 bytes; WritePayload cuts its
  // texts to 200 or 18 before they come here.
  void Text(const std::string& s) {
    U8(static_cast<std::uint8_t>(s.size()));
    out_ += s;
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

// A cursor over bytes it does not own: the buffer must outlive the Reader. Each read checks the
// room left before touching the data and is false when the bytes run out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool U8(std::uint8_t& v) {
    if (pos_ + 1 > size_) return false;
    v = data_[pos_++];
    return true;
  }
  // Reads sizeof(T) bytes, low byte first. T{...} widens the byte before the shift; without it,
  // shifting a byte by up to 56 places for a 64-bit value would overflow an int.
  template <typename T>
  bool Unsigned(T& v) {
    if (pos_ + sizeof(T) > size_) return false;
    v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v = static_cast<T>(v | (T{data_[pos_ + i]} << (8 * i)));
    pos_ += sizeof(T);
    return true;
  }
  // The length byte is held against both `most` and the bytes left before anything is copied, so a
  // failed read leaves s as it was.
  bool Text(std::string& s, std::size_t most) {
    std::uint8_t n = 0;
    if (!U8(n) || n > most || pos_ + n > size_) return false;
    s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  // Hands out a pointer into the buffer, not a copy; ReadHistory decodes its entries in place
  // through it.
  bool Bytes(const std::uint8_t*& at, std::size_t n) {
    if (pos_ + n > size_) return false;
    at = data_ + pos_;
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Bytes above 127 fail whether char is signed (they are negative, so below 32) or unsigned (above
// 126). An empty string passes.
bool Printable(const std::string& s) {
  for (char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

bool KnownMachine(std::uint8_t m) { return m < MaxMachines; }

}  // namespace

// Both WriteHistory and ReadHistory go by this list. History is not on it, which keeps the nesting
// one level deep.
bool InHistory(Type type) {
  return type == Type::Key || type == Type::Mark || type == Type::Seed || type == Type::Computer;
}

bool KeyboardGives(Keystroke key) {
  const std::uint8_t c = key.code;
  // An extended key's code is a scan code, not a character, so it is judged by its own list and
  // never reaches the character tests below.
  if (key.extended) {
    return c == ScanUp || c == ScanDown || c == ScanLeft || c == ScanRight || c == ScanHome ||
           c == ScanEnd || c == ScanPgUp || c == ScanPgDn;
  }
  if (c >= 32 && c <= 126) return true;
  // Four control keys, then the six codes above 126 that NameAccepted takes as well.
  switch (c) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 134:
    case 143:
    case 145:
    case 146:
    case 155:
    case 157: return true;
    default: return false;
  }
}

// The same characters as the name entry's own test (the match's setup screen).
bool NameAccepted(std::string_view name) {
  if (name.empty() || name.size() > MaxNameBytes) return false;
  for (char ch : name) {
    // Where char is signed, code 134 would compare as -122 and match none of the letters below,
    // hence the cast.
    const auto c = static_cast<std::uint8_t>(ch);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '.' || c == 134 || c == 143 || c == 145 || c == 146 ||
                    c == 155 || c == 157;
    if (!ok) return false;
  }
  return true;
}

namespace {

// The entries a History frame carries (the types InHistory names, at most MaxHistoryEntries),
// each as its frame without the length field, behind a one-byte length.
void WriteHistory(Writer& w, const Message& m) {
  // Gathered before writing because the count goes out ahead of the entries. Entries of other
  // types are left out silently, and so are those after the 255th, which keeps the count within
  // its byte.
  std::vector<const Message*> carried;
  for (const Message& e : m.entries) {
    if (InHistory(e.type) && carried.size() < MaxHistoryEntries) carried.push_back(&e);
  }
  w.U8(static_cast<std::uint8_t>(carried.size()));
  for (const Message* e : carried) {
    const std::string entry = Encode(*e);
    // Encode's two length bytes are replaced by this single one. A Key entry is type 1, machine 1,
    // read 8, code 1 and flag 1: 12 bytes behind a length of 12. It is the longest of the four
    // types.
    w.U8(static_cast<std::uint8_t>(entry.size() - 2));
    w.Bytes() += entry.substr(2);
  }
}

// The payload of each type, in the order DecodeFrame's steps read it.
void WritePayload(Writer& w, const Message& m) {
  switch (m.type) {
    case Type::Hello:
      w.U8(m.version);
      w.U64(m.dataHash);
      // Cut to the limits ReadHello passes to Reader::Text, which would refuse the whole frame for
      // a longer text.
      w.Text(m.buildId.substr(0, MaxBuildIdBytes));
      w.Text(m.name.substr(0, MaxNameBytes));
      break;
    case Type::Refuse:
    case Type::Bye: w.U8(m.reason); break;
    case Type::Start:
      w.U8(m.machine);
      w.U8(m.machines);
      for (std::uint8_t s : m.seats) w.U8(s);
      // A negative setting travels as its two's complement: -2 goes out as FE FF, and the reading
      // side casts it back.
      for (std::int16_t s : m.settings) w.U16(static_cast<std::uint16_t>(s));
      w.U64(m.started);
      break;
    case Type::Key:
      w.U8(m.machine);
      w.U64(m.at);
      w.U8(m.key.code);
      w.U8(m.key.extended ? 1 : 0);
      break;
    case Type::Mark:
    case Type::Dropped:
    case Type::Computer:
      w.U8(m.machine);
      w.U64(m.at);
      break;
    case Type::Seed:
      w.U32(m.index);
      w.U32(m.seed);
      break;
    case Type::Check:
      w.U8(m.machine);
      w.U32(m.shot);
      w.U64(m.hash);
      break;
    case Type::Verdict:
      w.U8(m.machine);
      w.U32(m.shot);
      break;
    case Type::Ping:
    case Type::Pong: w.U32(m.token); break;
    case Type::Lobby:
      w.U8(m.machine);
      w.U16(m.rttMs);
      w.U8(m.agrees);
      w.Text(m.name.substr(0, MaxNameBytes));
      break;
    case Type::Token:
    case Type::Rejoin: w.U64(m.seatToken); break;
    case Type::Resume: w.U64(m.at); break;
    case Type::Room: w.Text(m.name.substr(0, MaxNameBytes)); break;
    case Type::Begin:
      for (std::uint8_t s : m.seats) w.U8(s);
      for (std::int16_t s : m.settings) w.U16(static_cast<std::uint16_t>(s));
      break;
    case Type::History: WriteHistory(w, m); break;
  }
}

}  // namespace

// FrameReader takes at most MaxFrameBytes after the length field, so the message must fit: a
// History of Key entries needs 2 + 13 bytes for each, which leaves room for 78.
std::string Encode(const Message& m) {
  Writer w;
  // Holds the place of the length, which is known only once the payload is written.
  w.U16(0);
  w.U8(static_cast<std::uint8_t>(m.type));
  WritePayload(w, m);
  std::string& bytes = w.Bytes();
  // Counts the type byte and the payload but not the length field itself: a Mark has 1 + 1 + 8 =
  // 10, so its frame starts 0A 00.
  const std::size_t length = bytes.size() - 2;
  bytes[0] = static_cast<char>(length & 0xFF);
  bytes[1] = static_cast<char>(length >> 8);
  return bytes;
}

namespace {

// The steps of DecodeFrame, one a payload: each reads its fields and is false when they are cut
// short; once they fill the payload exactly it also checks what they hold, and is false with
// `error` saying what is wrong.
using Step = bool (*)(Reader& r, Message& out, std::string& error);

// A non-empty error is how DecodeFrame tells a bad value from a bad size, so `why` must not be
// empty.
bool Refused(std::string& error, const char* why) {
  error = why;
  return false;
}

bool ReadHello(Reader& r, Message& out, std::string& error) {
  if (!(r.U8(out.version) && r.Unsigned(out.dataHash) && r.Text(out.buildId, MaxBuildIdBytes) &&
        r.Text(out.name, MaxNameBytes))) {
    return false;
  }
  // Bytes are left over, so the values are not judged: true with no error lets DecodeFrame report
  // the wrong size instead. The other steps that check values do the same.
  if (!r.AtEnd()) return true;
  if (!Printable(out.buildId)) return Refused(error, "a build id that is not printable text");
  if (!NameAccepted(out.name)) return Refused(error, "a name the name entry would refuse");
  return true;
}

// No range check: a reason this build does not know still decodes.
bool ReadReason(Reader& r, Message& out, std::string&) { return r.U8(out.reason); }

bool ReadStart(Reader& r, Message& out, std::string& error) {
  bool ok = r.U8(out.machine) && r.U8(out.machines);
  // After the first failed read `ok` stops all further reads, and the loops merely run out.
  for (std::uint8_t& s : out.seats) ok = ok && r.U8(s);
  for (std::int16_t& s : out.settings) {
    std::uint16_t u = 0;
    ok = ok && r.Unsigned(u);
    s = static_cast<std::int16_t>(u);
  }
  if (!(ok && r.Unsigned(out.started))) return false;
  if (!r.AtEnd()) return true;
  // A match has 2 to 8 machines, numbered from 0: with machines = 3 the receiver may be 0, 1 or 2.
  if (!KnownMachine(out.machine) || out.machines < 2 || out.machines > MaxMachines ||
      out.machine >= out.machines) {
    return Refused(error, "a machine number out of range");
  }
  for (std::uint8_t s : out.seats) {
    // Start carries settled seats, so InTurnSeat is refused here, though ReadBegin takes it.
    if (s != ComputerSeat && s >= out.machines) return Refused(error, "a seat of no machine");
  }
  return true;
}

bool ReadKey(Reader& r, Message& out, std::string& error) {
  // Read as a byte and not straight into the bool, so that a flag of 2 or more can still be told
  // from 1 and refused below.
  std::uint8_t flag = 0;
  const bool ok = r.U8(out.machine) && r.Unsigned(out.at) && r.U8(out.key.code) && r.U8(flag);
  out.key.extended = flag == 1;
  // One return for two cases: false when the fields were cut short, true when bytes are left over.
  if (!ok || !r.AtEnd()) return ok;
  if (flag > 1 || !KeyboardGives(out.key)) return Refused(error, "a key no keyboard gives");
  if (!KnownMachine(out.machine)) return Refused(error, "a machine number out of range");
  return true;
}

// Mark, Dropped and Computer: a machine and a read.
bool ReadMachineAt(Reader& r, Message& out, std::string& error) {
  if (!(r.U8(out.machine) && r.Unsigned(out.at))) return false;
  if (r.AtEnd() && !KnownMachine(out.machine)) {
    return Refused(error, "a machine number out of range");
  }
  return true;
}

bool ReadSeed(Reader& r, Message& out, std::string&) {
  return r.Unsigned(out.index) && r.Unsigned(out.seed);
}

bool ReadCheck(Reader& r, Message& out, std::string& error) {
  if (!(r.U8(out.machine) && r.Unsigned(out.shot) && r.Unsigned(out.hash))) return false;
  if (r.AtEnd() && !KnownMachine(out.machine)) {
    return Refused(error, "a machine number out of range");
  }
  return true;
}

bool ReadVerdict(Reader& r, Message& out, std::string& error) {
  if (!(r.U8(out.machine) && r.Unsigned(out.shot))) return false;
  // NoMachine is valid here, unlike in ReadCheck: it says that everyone agreed on the shot.
  if (r.AtEnd() && !KnownMachine(out.machine) && out.machine != NoMachine) {
    return Refused(error, "a machine number out of range");
  }
  return true;
}

bool ReadPingToken(Reader& r, Message& out, std::string&) { return r.Unsigned(out.token); }

bool ReadLobby(Reader& r, Message& out, std::string& error) {
  if (!(r.U8(out.machine) && r.Unsigned(out.rttMs) && r.U8(out.agrees) &&
        r.Text(out.name, MaxNameBytes))) {
    return false;
  }
  if (!r.AtEnd()) return true;
  // A machine the host refused has no number: 255, and its build does not agree.
  const bool refused = out.machine == NoMachine && out.agrees == 0;
  // Machine 3 may come with agrees 0 or 1, but 255 only with 0; any other number from 8 up fails.
  if ((!KnownMachine(out.machine) && !refused) || out.agrees > 1) {
    return Refused(error, "a lobby line out of range");
  }
  if (!NameAccepted(out.name)) return Refused(error, "a name the name entry would refuse");
  return true;
}

bool ReadSeatToken(Reader& r, Message& out, std::string&) { return r.Unsigned(out.seatToken); }

bool ReadResume(Reader& r, Message& out, std::string&) { return r.Unsigned(out.at); }

// A count, then every entry behind its one-byte length, each decoded as a frame of its own.
bool ReadRoom(Reader& r, Message& out, std::string& error) {
  if (!r.Text(out.name, MaxNameBytes)) return false;
  // Only printable ASCII is asked for, so a code may hold signs such as a hyphen that NameAccepted
  // would refuse.
  if (r.AtEnd() && !Printable(out.name)) return Refused(error, "a room code that is not text");
  return true;
}

bool ReadBegin(Reader& r, Message& out, std::string& error) {
  bool ok = true;
  for (std::uint8_t& s : out.seats) ok = ok && r.U8(s);
  for (std::int16_t& s : out.settings) {
    std::uint16_t u = 0;
    ok = ok && r.Unsigned(u);
    s = static_cast<std::int16_t>(u);
  }
  if (!ok || !r.AtEnd()) return ok;
  // Begin carries no machine count, so a seat can only be held against MaxMachines: 0 ... 7 pass,
  // whether or not such a machine is in the room.
  for (std::uint8_t s : out.seats) {
    if (s != ComputerSeat && s != InTurnSeat && !KnownMachine(s)) {
      return Refused(error, "a seat of no machine");
    }
  }
  return true;
}

bool ReadHistory(Reader& r, Message& out, std::string& error) {
  std::uint8_t n = 0;
  if (!r.U8(n)) return false;
  for (std::uint8_t i = 0; i < n; ++i) {
    std::uint8_t length = 0;
    const std::uint8_t* entry = nullptr;
    // A zero length is refused because entry[0] is read next. This false carries no error, so
    // DecodeFrame reports a wrong size.
    if (!(r.U8(length) && length > 0 && r.Bytes(entry, length))) return false;
    // Tested before decoding: a History inside a History would otherwise call back into this
    // function, as deep as the sender liked.
    if (!InHistory(static_cast<Type>(entry[0]))) {
      error = "a history entry of type " + std::to_string(entry[0]);
      return false;
    }
    Message e;
    std::string why;
    if (!DecodeFrame(entry, length, e, why)) {
      error = "a history entry with " + why;
      return false;
    }
    out.entries.push_back(std::move(e));
  }
  return true;
}

// Null for a byte that is no Type, such as 0 or 21. The cast is well defined for these too, since
// the enum's underlying type is fixed. A new type needs a case here and in WritePayload.
Step StepOf(std::uint8_t type) {
  switch (static_cast<Type>(type)) {
    case Type::Hello: return ReadHello;
    case Type::Refuse:
    case Type::Bye: return ReadReason;
    case Type::Start: return ReadStart;
    case Type::Key: return ReadKey;
    case Type::Mark:
    case Type::Dropped:
    case Type::Computer: return ReadMachineAt;
    case Type::Seed: return ReadSeed;
    case Type::Check: return ReadCheck;
    case Type::Verdict: return ReadVerdict;
    case Type::Ping:
    case Type::Pong: return ReadPingToken;
    case Type::Lobby: return ReadLobby;
    case Type::Token:
    case Type::Rejoin: return ReadSeatToken;
    case Type::Resume: return ReadResume;
    case Type::History: return ReadHistory;
    case Type::Room: return ReadRoom;
    case Type::Begin: return ReadBegin;
  }
  return nullptr;
}

}  // namespace

// On false `out` may be partly filled, and its type is still the default Ping, because the type is
// set only at the very end.
bool DecodeFrame(const std::uint8_t* data, std::size_t size, Message& out, std::string& error) {
  out = Message{};
  if (size == 0) {
    error = "an empty frame";
    return false;
  }
  const std::uint8_t type = data[0];
  const Step step = StepOf(type);
  if (!step) {
    error = "an unknown message type " + std::to_string(type);
    return false;
  }
  Reader r(data + 1, size - 1);
  // A fresh string, so text already in the caller's `error` is not taken for a refusal by the
  // step.
  std::string why;
  const bool ok = step(r, out, why);
  if (!why.empty()) {
    error = why;
    return false;
  }
  if (!ok || !r.AtEnd()) {
    error = "a message of type " + std::to_string(type) + " of the wrong size";
    return false;
  }
  out.type = static_cast<Type>(type);
  return true;
}

// The bytes may hold part of a frame or several frames, so Next is to be called until it no longer
// returns Frame. After a bad frame everything fed is dropped.
void FrameReader::Feed(const std::uint8_t* data, std::size_t size) {
  if (bad_) return;
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

FrameReader::Result FrameReader::Next(Message& out) {
  if (bad_) return Bad;
  const std::size_t waiting = buffer_.size() - start_;
  if (waiting < 2) return NeedMore;
  const std::size_t length = buffer_[start_] | (std::size_t{buffer_[start_ + 1]} << 8);
  // Checked as soon as the two length bytes are in, before waiting for a body that may never come.
  if (length == 0 || length > MaxFrameBytes) {
    // The flag is never cleared: after a wrong length there is no telling where the next frame
    // starts. Every later Next returns Bad, with the same Error.
    bad_ = true;
    error_ = "a frame length of " + std::to_string(length) + " bytes";
    buffer_.clear();
    return Bad;
  }
  if (waiting < 2 + length) return NeedMore;
  std::string error;
  if (!DecodeFrame(buffer_.data() + start_ + 2, length, out, error)) {
    bad_ = true;
    error_ = error;
    buffer_.clear();
    return Bad;
  }
  // A taken frame is only stepped over, which spares moving the rest of the buffer each time.
  start_ += 2 + length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096) {
    // Frames are still waiting behind more than 4096 used bytes; dropping those now keeps the
    // buffer from growing without end on a busy stream.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return Frame;
}

// turn_ is when the next key would be due at an even pace, and a key may run up to 80 ms ahead of
// it. From a rest at 1000, three keys pass and move turn_ to 1040, 1080 and 1120; a fourth fails,
// as 1120 > 1080, until the time is 1040.
bool KeyPace::Take(std::uint64_t nowMs) {
  if (turn_ > nowMs + (Burst - 1) * EveryMs) return false;
  // Starting from the later of the two keeps a long pause from saving up more than Burst keys.
  turn_ = std::max(turn_, nowMs) + EveryMs;
  return true;
}

// Each limit has a ring of arrival times, indexed by the running count. The clock must not run
// backwards, because the time difference is unsigned.
bool FloodGuard::Admit(Type type, std::uint64_t nowMs) {
  // The frame that came FramesPerSecond frames ago must be a second old, or this one is too many.
  const auto within = [&](std::uint64_t* times, std::size_t count, std::size_t limit) {
    // This slot still holds the time from `limit` frames ago: the 201st frame (count 200) meets
    // the first one's in slot 0. Before the ring is full there is nothing to compare, hence count
    // >= limit.
    const std::size_t slot = count % limit;
    const bool tooMany = count >= limit && nowMs - times[slot] < 1000;
    // Stored for a refused frame too, so a peer that keeps flooding stays over the limit.
    times[slot] = nowMs;
    return !tooMany;
  };
  bool ok = within(frameTimes_, frames_++, FramesPerSecond);
  // `within` stands before `&& ok` so that it runs, and the key is counted, even when the frame
  // limit has already failed.
  if (type == Type::Key) ok = within(keyTimes_, keys_++, KeysPerSecond) && ok;
  return ok;
}

// The SplitMix64 mixing steps. Unsigned arithmetic wraps the same everywhere, so equal x gives
// equal seeds on all machines. Without the first addition x = 0 would come out as 0.
std::uint32_t SeedMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>((x ^ (x >> 31)) & 0xFFFFFFFFu);
}

}  // namespace net
