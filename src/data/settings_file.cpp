#include "data/settings_file.h"

#include <cstdio>

#include "base/settings.h"
#include "data/list_files.h"
#include "screen/console.h"
#include "screen/safe_file.h"
#include "screen/system.h"

namespace {

constexpr std::string_view kFileName = "brunok.cfg";

// One line of the file; false when it makes the file bad.
bool ParseSettingLine(std::string_view line, Int& resolution) {
  const std::string_view key = LineKey(line);
  if (key.empty()) return false;
  const std::string_view value = line.substr(key.size() + 1);
  for (const Setting& s : Settings) {
    if (key != s.key) continue;
    if (s.IsFlag()) {
      // Anything but the two words keeps what the setting was.
      if (value == "false") *s.flag = 0;
      if (value == "true") *s.flag = 1;
      return true;
    }
    Int* target = s.integer;
    if (s.integer == &Resolution) {
      if (resolution != 0) return true;  // chosen on the command line: not even checked
      target = &resolution;
    }
    Int n = 0;
    if (!ParseListInteger(value, n)) return false;
    *target = n;
    return true;
  }
  return true;  // not one of ours: ignored
}

}  // namespace

bool ParseSettingsText(std::string_view text, Int& resolution) {
  bool good = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at LF, CR LF or a lone CR; only its first 255 characters count.
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(pos, end - pos);
    if (line.size() > MaxListLine) line = line.substr(0, MaxListLine);
    if (!ParseSettingLine(line, resolution)) good = false;
    pos = end;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size()) {
      ++pos;  // LF
    }
  }
  return good;
}

void LoadSettings(Int& resolution) {
  std::string text;
  const bool fits = ReadDataFile(kFileName, MaxDataFileBytes, text);
  const bool good = fits && ParseSettingsText(text, resolution);
  if (!good) {
    WriteLine("failed.");
    WriteLine("Error reading file: tank.cfg");
    EndProgram(ExitError);
  }
  WriteLine("done.");
}

std::string SettingsText() {
  std::string text;
  for (const Setting& s : Settings) {
    text += s.key;
    text += '=';
    text += s.Text(s.Value());
    text += "\r\n";
  }
  return text;
}

void SaveSettings() {
  // A link in the file's place is written through, so the player's link stays a link.
  SafeWrite how;
  how.throughLink = true;
  WriteFileOrFail(HostPath(kFileName), kFileName, SettingsText(), how);
}
