/*
 * Reads environment variables and small files, and keeps a joiner's seat token between runs.
 * SaveToken writes the token through Hex as one line of text, and SavedToken turns that line back
 * into the number, unless the environment supplies one.
 */
#include "net/game_folder.h"

#include <cstdio>
#include <cstdlib>

#include "data/list_files.h"
#include "screen/safe_file.h"
#include "screen/system.h"

namespace net {

namespace {
constexpr const char* TokenFile = "brunok.token";  // a joiner's seat token, in the game folder
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

void ReadSmallFile(const char* path, std::string& text) {
  text.clear();
  std::string reason;
  std::FILE* f = OpenRegularFile(path, reason);
  if (!f) return;
  char buffer[16384];
  // The size is tested before each append, so the text can pass MaxDataFileBytes by less than one
  // buffer; reading stops there.
  for (std::size_t n;
       (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < MaxDataFileBytes;) {
    text.append(buffer, n);
  }
  std::fclose(f);
}

std::string Hex(std::uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::uint64_t SavedToken() {
  std::string text;
  if (const char* t = Env("BRUNOK_NET_TOKEN")) {
    text = t;
  } else {
    ReadSmallFile(TokenFile, text);
    text = text.substr(0, text.find('\n'));
  }
  // 0 stands for no token: empty, longer than 16 characters, or with anything left over after the
  // hex digits, as in "12g".
  if (text.empty() || text.size() > 16) return 0;
  char* end = nullptr;
  const std::uint64_t v = std::strtoull(text.c_str(), &end, 16);
  return end && *end == '\0' ? v : 0;
}

void SaveToken(std::uint64_t token) {
  SafeWrite how;
  how.newMode = 0600;
  std::string reason;
  if (!WriteFileSafely(TokenFile, Hex(token) + "\n", reason, how)) {
    std::fprintf(stderr, "I/O error: %s: %s\n", TokenFile, reason.c_str());
    std::fflush(stderr);
  }
}

}  // namespace net
