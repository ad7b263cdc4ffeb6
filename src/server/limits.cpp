/*
 * Counts what each address holds and how long keys took to pass on. A Take that returns true needs
 * its Give later, and the Give drops an entry with nothing left to remember. Wrong codes draw on a
 * credit that grows back with time: MayAsk looks at it and WrongCode spends it, both after Refill.
 */
#include "server/limits.h"

#include <algorithm>

namespace server {

bool AddressBook::TakeConnection(const std::string& address) {
  Entry& e = entries_[address];
  if (e.connections >= limits_.connectionsPerAddress) {
    Forget(address);
    return false;
  }
  ++e.connections;
  return true;
}

void AddressBook::GiveConnection(const std::string& address) {
  auto it = entries_.find(address);
  if (it == entries_.end()) return;
  // The count is unsigned: a Give too many would wrap zero to a huge number and shut the address
  // out.
  if (it->second.connections > 0) --it->second.connections;
  Forget(address);
}

bool AddressBook::TakeRoom(const std::string& address) {
  Entry& e = entries_[address];
  if (e.rooms >= limits_.roomsPerAddress) return false;
  ++e.rooms;
  return true;
}

void AddressBook::GiveRoom(const std::string& address) {
  auto it = entries_.find(address);
  if (it == entries_.end()) return;
  if (it->second.rooms > 0) --it->second.rooms;
  Forget(address);
}

void AddressBook::Refill(Entry& e, std::uint64_t nowMs) const {
  if (e.credit < 0) {
    e.credit = limits_.wrongCodes;
    e.creditMs = nowMs;
  }
  // Credit returns in fractions: 4 left and 9000 ms at 6000 ms a code make 5.5. Time must not run
  // backwards, or the unsigned difference turns huge and fills the credit.
  const double gained =
      static_cast<double>(nowMs - e.creditMs) / static_cast<double>(limits_.wrongCodeEveryMs);
  e.credit = std::min(limits_.wrongCodes, e.credit + gained);
  e.creditMs = nowMs;
}

bool AddressBook::MayAsk(const std::string& address, std::uint64_t nowMs) {
  Entry& e = entries_[address];
  Refill(e, nowMs);
  return e.credit >= 1;
}

void AddressBook::WrongCode(const std::string& address, std::uint64_t nowMs) {
  Entry& e = entries_[address];
  Refill(e, nowMs);
  e.credit = std::max(0.0, e.credit - 1);
}

// An address that holds nothing and owes nothing is not kept.
void AddressBook::Forget(const std::string& address) {
  auto it = entries_.find(address);
  if (it == entries_.end()) return;
  const Entry& e = it->second;
  if (e.connections == 0 && e.rooms == 0 && (e.credit < 0 || e.credit >= limits_.wrongCodes))
    entries_.erase(it);
}

void Stats::Delay(std::uint64_t us) {
  ++delays[std::min<std::uint64_t>(us / 10, Steps)];
  ++keysPassed;
  longestUs = std::max(longestUs, us);
}

std::uint64_t Stats::PercentileUs(double p) const {
  if (keysPassed == 0) return 0;
  // The rank, from 1: for 200 keys p 99 gives 0.99 * 199 = 197.01, so the 198th shortest delay.
  const auto want = static_cast<std::uint64_t>(p / 100.0 * static_cast<double>(keysPassed - 1)) + 1;
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i <= Steps; ++i) {
    seen += delays[i];
    // A step answers with its upper edge, so 57 us reads as 60; the last step has none and gives
    // the longest delay.
    if (seen >= want) return i == Steps ? longestUs : (i + 1) * 10;
  }
  return longestUs;
}

std::string Stats::Text() const {
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  return "rooms " + n(rooms) + " (most " + n(mostRooms) + ", made " + n(roomsMade) + ")\n" +
         "connections " + n(connections) + " (most " + n(mostConnections) + ", in all " +
         n(connectionsInAll) + ")\n" + "bytes in " + n(bytesIn) + " out " + n(bytesOut) + "\n" +
         "keys passed on " + n(keysPassed) + "\n" + "relay delay us p50 " + n(PercentileUs(50)) +
         " p90 " + n(PercentileUs(90)) + " p99 " + n(PercentileUs(99)) + " p99.9 " +
         n(PercentileUs(99.9)) + " max " + n(longestUs) + "\n";
}

}  // namespace server
