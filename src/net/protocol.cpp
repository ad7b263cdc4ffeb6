#include "net/protocol.h"

#include <algorithm>
#include <cstring>

namespace net {

namespace {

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
  void Text(const std::string& s) {
    U8(static_cast<std::uint8_t>(s.size()));
    out_ += s;
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool U8(std::uint8_t& v) {
    if (pos_ + 1 > size_) return false;
    v = data_[pos_++];
    return true;
  }
  template <typename T>
  bool Unsigned(T& v) {
    if (pos_ + sizeof(T) > size_) return false;
    v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v = static_cast<T>(v | (T{data_[pos_ + i]} << (8 * i)));
    pos_ += sizeof(T);
    return true;
  }
  bool Text(std::string& s, std::size_t most) {
    std::uint8_t n = 0;
    if (!U8(n) || n > most || pos_ + n > size_) return false;
    s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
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

bool Printable(const std::string& s) {
  for (char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

bool KnownMachine(std::uint8_t m) { return m < MaxMachines; }

}  // namespace

bool InHistory(Type type) {
  return type == Type::Key || type == Type::Mark || type == Type::Seed || type == Type::Computer;
}

bool KeyboardGives(Keystroke key) {
  const std::uint8_t c = key.code;
  if (key.extended) {
    return c == ScanUp || c == ScanDown || c == ScanLeft || c == ScanRight || c == ScanHome ||
           c == ScanEnd || c == ScanPgUp || c == ScanPgDn;
  }
  if (c >= 32 && c <= 126) return true;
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
    const auto c = static_cast<std::uint8_t>(ch);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '.' || c == 134 || c == 143 || c == 145 || c == 146 ||
                    c == 155 || c == 157;
    if (!ok) return false;
  }
  return true;
}

std::string Encode(const Message& m) {
  Writer w;
  w.U16(0);
  w.U8(static_cast<std::uint8_t>(m.type));
  switch (m.type) {
    case Type::Hello:
      w.U8(m.version);
      w.U64(m.dataHash);
      w.Text(m.buildId.substr(0, MaxBuildIdBytes));
      w.Text(m.name.substr(0, MaxNameBytes));
      break;
    case Type::Refuse:
    case Type::Bye: w.U8(m.reason); break;
    case Type::Start:
      w.U8(m.machine);
      w.U8(m.machines);
      for (std::uint8_t s : m.seats) w.U8(s);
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
    case Type::History: {
      std::vector<const Message*> carried;
      for (const Message& e : m.entries) {
        if (InHistory(e.type) && carried.size() < MaxHistoryEntries) carried.push_back(&e);
      }
      w.U8(static_cast<std::uint8_t>(carried.size()));
      for (const Message* e : carried) {
        const std::string entry = Encode(*e);
        w.U8(static_cast<std::uint8_t>(entry.size() - 2));
        w.Bytes() += entry.substr(2);
      }
      break;
    }
  }
  std::string& bytes = w.Bytes();
  const std::size_t length = bytes.size() - 2;
  bytes[0] = static_cast<char>(length & 0xFF);
  bytes[1] = static_cast<char>(length >> 8);
  return bytes;
}

bool DecodeFrame(const std::uint8_t* data, std::size_t size, Message& out, std::string& error) {
  out = Message{};
  if (size == 0) {
    error = "an empty frame";
    return false;
  }
  Reader r(data + 1, size - 1);
  const std::uint8_t type = data[0];
  bool ok = true;
  const auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  std::uint8_t flag = 0;
  switch (type) {
    case static_cast<std::uint8_t>(Type::Hello):
      ok = r.U8(out.version) && r.Unsigned(out.dataHash) && r.Text(out.buildId, MaxBuildIdBytes) &&
           r.Text(out.name, MaxNameBytes);
      if (ok && r.AtEnd()) {
        if (!Printable(out.buildId)) return fail("a build id that is not printable text");
        if (!NameAccepted(out.name)) return fail("a name the name entry would refuse");
      }
      break;
    case static_cast<std::uint8_t>(Type::Refuse):
    case static_cast<std::uint8_t>(Type::Bye): ok = r.U8(out.reason); break;
    case static_cast<std::uint8_t>(Type::Start):
      ok = r.U8(out.machine) && r.U8(out.machines);
      for (std::uint8_t& s : out.seats) ok = ok && r.U8(s);
      for (std::int16_t& s : out.settings) {
        std::uint16_t u = 0;
        ok = ok && r.Unsigned(u);
        s = static_cast<std::int16_t>(u);
      }
      ok = ok && r.Unsigned(out.started);
      if (ok && r.AtEnd()) {
        if (!KnownMachine(out.machine) || out.machines < 2 || out.machines > MaxMachines ||
            out.machine >= out.machines) {
          return fail("a machine number out of range");
        }
        for (std::uint8_t s : out.seats) {
          if (s != ComputerSeat && s >= out.machines) return fail("a seat of no machine");
        }
      }
      break;
    case static_cast<std::uint8_t>(Type::Key):
      ok = r.U8(out.machine) && r.Unsigned(out.at) && r.U8(out.key.code) && r.U8(flag);
      out.key.extended = flag == 1;
      if (ok && r.AtEnd()) {
        if (flag > 1 || !KeyboardGives(out.key)) return fail("a key no keyboard gives");
        if (!KnownMachine(out.machine)) return fail("a machine number out of range");
      }
      break;
    case static_cast<std::uint8_t>(Type::Mark):
    case static_cast<std::uint8_t>(Type::Dropped):
    case static_cast<std::uint8_t>(Type::Computer):
      ok = r.U8(out.machine) && r.Unsigned(out.at);
      if (ok && r.AtEnd() && !KnownMachine(out.machine))
        return fail("a machine number out of range");
      break;
    case static_cast<std::uint8_t>(Type::Seed):
      ok = r.Unsigned(out.index) && r.Unsigned(out.seed);
      break;
    case static_cast<std::uint8_t>(Type::Check):
      ok = r.U8(out.machine) && r.Unsigned(out.shot) && r.Unsigned(out.hash);
      if (ok && r.AtEnd() && !KnownMachine(out.machine))
        return fail("a machine number out of range");
      break;
    case static_cast<std::uint8_t>(Type::Verdict):
      ok = r.U8(out.machine) && r.Unsigned(out.shot);
      if (ok && r.AtEnd() && !KnownMachine(out.machine) && out.machine != NoMachine) {
        return fail("a machine number out of range");
      }
      break;
    case static_cast<std::uint8_t>(Type::Ping):
    case static_cast<std::uint8_t>(Type::Pong): ok = r.Unsigned(out.token); break;
    case static_cast<std::uint8_t>(Type::Lobby):
      ok = r.U8(out.machine) && r.Unsigned(out.rttMs) && r.U8(out.agrees) &&
           r.Text(out.name, MaxNameBytes);
      if (ok && r.AtEnd()) {
        // A machine the host refused has no number: 255, and its build does not agree.
        const bool refused = out.machine == NoMachine && out.agrees == 0;
        if ((!KnownMachine(out.machine) && !refused) || out.agrees > 1) {
          return fail("a lobby line out of range");
        }
        if (!NameAccepted(out.name)) return fail("a name the name entry would refuse");
      }
      break;
    case static_cast<std::uint8_t>(Type::Token):
    case static_cast<std::uint8_t>(Type::Rejoin): ok = r.Unsigned(out.seatToken); break;
    case static_cast<std::uint8_t>(Type::Resume): ok = r.Unsigned(out.at); break;
    case static_cast<std::uint8_t>(Type::Room):
      ok = r.Text(out.name, MaxNameBytes);
      if (ok && r.AtEnd() && !Printable(out.name)) return fail("a room code that is not text");
      break;
    case static_cast<std::uint8_t>(Type::Begin):
      for (std::uint8_t& s : out.seats) ok = ok && r.U8(s);
      for (std::int16_t& s : out.settings) {
        std::uint16_t u = 0;
        ok = ok && r.Unsigned(u);
        s = static_cast<std::int16_t>(u);
      }
      if (ok && r.AtEnd()) {
        for (std::uint8_t s : out.seats) {
          if (s != ComputerSeat && s != InTurnSeat && !KnownMachine(s))
            return fail("a seat of no machine");
        }
      }
      break;
    case static_cast<std::uint8_t>(Type::History): {
      std::uint8_t n = 0;
      ok = r.U8(n);
      for (std::uint8_t i = 0; ok && i < n; ++i) {
        std::uint8_t length = 0;
        const std::uint8_t* entry = nullptr;
        ok = r.U8(length) && length > 0 && r.Bytes(entry, length);
        if (!ok) break;
        if (!InHistory(static_cast<Type>(entry[0]))) {
          return fail("a history entry of type " + std::to_string(entry[0]));
        }
        Message e;
        std::string why;
        if (!DecodeFrame(entry, length, e, why)) return fail("a history entry with " + why);
        out.entries.push_back(std::move(e));
      }
      break;
    }
    default: return fail("an unknown message type " + std::to_string(type));
  }
  if (!ok || !r.AtEnd())
    return fail("a message of type " + std::to_string(type) + " of the wrong size");
  out.type = static_cast<Type>(type);
  return true;
}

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
  if (length == 0 || length > MaxFrameBytes) {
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
  start_ += 2 + length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return Frame;
}

bool KeyPace::Take(std::uint64_t nowMs) {
  if (turn_ > nowMs + (Burst - 1) * EveryMs) return false;
  turn_ = std::max(turn_, nowMs) + EveryMs;
  return true;
}

bool FloodGuard::Admit(Type type, std::uint64_t nowMs) {
  // The frame that came FramesPerSecond frames ago must be a second old, or this one is too many.
  const auto within = [&](std::uint64_t* times, std::size_t count, std::size_t limit) {
    const std::size_t slot = count % limit;
    const bool tooMany = count >= limit && nowMs - times[slot] < 1000;
    times[slot] = nowMs;
    return !tooMany;
  };
  bool ok = within(frameTimes_, frames_++, FramesPerSecond);
  if (type == Type::Key) ok = within(keyTimes_, keys_++, KeysPerSecond) && ok;
  return ok;
}

}  // namespace net
