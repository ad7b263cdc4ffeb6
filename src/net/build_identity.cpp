/*
 * Builds this machine's identity and decides whether a peer's matches it. BuildId and DataHash
 * feed OurHello, and HelloAgrees then weighs the peer's hello against that one. The build id is a
 * line of words parted by spaces whose order matters, since BuildsAgree picks out the first and
 * the last.
 */
#include "net/build_identity.h"

#include "build_commit.h"  // BRUNOK_COMMIT, made at every build
#include "net/game_folder.h"
#include "net/test_hooks.h"
#include "replay/checksum.h"

namespace net {

std::string BuildId() {
  if (const char* forced = TestHooks().buildId) return forced;  // the tests' other build
  std::string id = BRUNOK_COMMIT;
#if defined(__clang__)
  id += " clang " __clang_version__;
#elif defined(__GNUC__)
  id += " gcc " __VERSION__;
#endif
#if defined(_LIBCPP_VERSION)
  id += " libc++ " + std::to_string(_LIBCPP_VERSION);
#elif defined(__GLIBCXX__)
  id += " libstdc++ " + std::to_string(__GLIBCXX__);
#endif
#if defined(__EMSCRIPTEN__)
  id += " browser";
#else
  id += " native";
#endif
  // Bytes outside printable ASCII become '?', one for one, before the length is cut to the limit.
  std::string clean;
  for (char c : id) clean += (c >= 32 && c <= 126) ? c : '?';
  return clean.substr(0, MaxBuildIdBytes);
}

bool BuildsAgree(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto first = [](const std::string& id) { return id.substr(0, id.find(' ')); };
  const auto last = [](const std::string& id) { return id.substr(id.rfind(' ') + 1); };
  // Without a known commit, only identical ids agree. Otherwise "abc gcc 13 native" agrees with
  // "abc clang 17 browser", as the words between are not compared.
  if (first(a) != first(b) || first(a) == "unknown" || first(a).empty()) return false;
  return (last(a) == "native" && last(b) == "browser") ||
         (last(a) == "browser" && last(b) == "native");
}

std::uint64_t DataHash() {
  Fnv1a64 h;
  for (const char* file :
       {"wep.etx", "type.etx", "item.etx", "svga256.bgi", "Gfx/game.pal", "Gfx/menu.pal"}) {
    std::string bytes;
    ReadSmallFile(file, bytes);
    for (const char c : bytes) h.Byte(static_cast<std::uint8_t>(c));
    // The zero marks where a file ends, so "ab" then "c" hashes differently from "a" then "bc". A
    // missing file reads as empty and adds just this zero.
    h.Byte(0);
  }
  return h.Value();
}

Message OurHello(const std::string& name) {
  Message h;
  h.type = Type::Hello;
  h.version = ProtocolVersion;
  h.dataHash = DataHash();
  h.buildId = BuildId();
  h.name = name;
  return h;
}

// The name in the hello plays no part.
bool HelloAgrees(const Message& theirs, const Message& ours) {
  return theirs.version == ProtocolVersion && BuildsAgree(theirs.buildId, ours.buildId) &&
         theirs.dataHash == ours.dataHash;
}

std::string Describe(const Message& hello) {
  return "build " + hello.buildId + ", data " + Hex(hello.dataHash);
}

}  // namespace net
