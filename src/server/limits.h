#pragma once
// What one address, and the server as a whole, may hold of the match server, and what the server
// writes of itself (--stats). The network side is main.cpp; these are its bookkeeping, kept apart
// so that it can be read (and tested) without a socket.
#include <cstdint>
#include <map>
#include <string>

namespace server {

struct Limits {
  std::size_t connectionsPerAddress = 32;
  std::size_t roomsPerAddress = 16;   // rooms made by one address that are not over
  std::size_t connections = 20000;    // in all
  std::size_t waitingPerAddress = 8;  // connections that have not asked for a room yet
  // Wrong codes: a few at once, then one every WrongCodeEveryMs; past that every code an address
  // asks for is refused until it has waited, so codes cannot be found by trying many.
  double wrongCodes = 10;
  std::uint64_t wrongCodeEveryMs = 6000;
  std::size_t unsentBytes = 256 * 1024;  // to a machine that does not read what it is sent
};

// Per address: connections, rooms made, and the wrong codes it may still try.
class AddressBook {
 public:
  explicit AddressBook(const Limits& limits) : limits_(limits) {}
  bool TakeConnection(const std::string& address);
  void GiveConnection(const std::string& address);
  bool TakeRoom(const std::string& address);
  void GiveRoom(const std::string& address);
  // Whether the address may ask for a room now (it has not tried too many wrong codes).
  bool MayAsk(const std::string& address, std::uint64_t nowMs);
  void WrongCode(const std::string& address, std::uint64_t nowMs);

 private:
  struct Entry {
    std::size_t connections = 0, rooms = 0;
    double credit = -1;  // wrong codes it may still try; -1: full
    std::uint64_t creditMs = 0;
  };
  void Refill(Entry& e, std::uint64_t nowMs) const;
  void Forget(const std::string& address);
  const Limits& limits_;
  std::map<std::string, Entry> entries_;
};

// The server's figures: rooms, connections, bytes, and the delay from a key received to the key
// passed on (to the socket), in 10 µs steps up to 100 ms.
struct Stats {
  std::uint64_t rooms = 0, mostRooms = 0, roomsMade = 0;
  std::uint64_t connections = 0, mostConnections = 0, connectionsInAll = 0;
  std::uint64_t bytesIn = 0, bytesOut = 0;
  static constexpr std::size_t Steps = 10000;
  std::uint64_t delays[Steps + 1] = {};  // the last: longer
  std::uint64_t keysPassed = 0, longestUs = 0;
  void Delay(std::uint64_t us);
  std::uint64_t PercentileUs(double p) const;
  std::string Text() const;
};

}  // namespace server
