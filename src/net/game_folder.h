#pragma once
// What the network reads and keeps in the game folder and the environment.
#include <cstdint>
#include <string>

namespace net {

// The variable's value, or nullptr when it is not set or empty.
const char* Env(const char* name);
// A small file of the game folder, read whole without ever waiting on it (a FIFO in its place
// reads as empty); empty when it is not there.
void ReadSmallFile(const char* path, std::string& text);
std::string Hex(std::uint64_t v);  // 16 hex digits

// The seat token: BRUNOK_NET_TOKEN (16 hex digits) or the one this game folder was given last.
std::uint64_t SavedToken();
// Only this machine may read it. A token that cannot be kept is said, and the match goes on: it
// is only needed to come back.
void SaveToken(std::uint64_t token);

}  // namespace net
