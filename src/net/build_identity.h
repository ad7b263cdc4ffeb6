#pragma once
// What two machines compare before they play one match: the protocol, the build and the data.
#include <cstdint>
#include <string>

#include "net/protocol.h"

namespace net {

// The build as joining compares it: the commit, the compiler and its library, native or browser.
std::string BuildId();
// Whether two builds play one match: the same build, or a native build and the browser build of
// one commit. The browser's soft 80-bit reals give the native x87 results bit for bit (the
// replays recorded natively check out in the page, and the page's natively), so those two compute
// the same match; any other difference (another commit, another native compiler) is refused.
bool BuildsAgree(const std::string& a, const std::string& b);
// FNV-1a 64 over the data files as the game loads them.
std::uint64_t DataHash();

// This machine's hello: the protocol version, the data hash, the build id and its name.
Message OurHello(const std::string& name);
// Whether a peer's hello is one this machine plays a match with.
bool HelloAgrees(const Message& theirs, const Message& ours);
// "build ID, data HASH", as a refusal tells it.
std::string Describe(const Message& hello);

}  // namespace net
