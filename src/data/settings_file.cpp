#include "data/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/list_files.h"
#include "screen/console.h"
#include "screen/system.h"

namespace {

constexpr std::string_view kFileName = "brunok.cfg";

// The seventeen settings in the order of the file. Resolution is among the integers but is read
// through the reference that LoadSettings is given.
struct SettingLine {
  std::string_view key;
  Flag* flag;
  Int* integer;
};

const SettingLine kSettings[] = {
    {"NoWind", &NoWind, nullptr},
    {"FastShot", &FastShot, nullptr},
    {"Tracers", &Tracers, nullptr},
    {"TraceColAsTank", &TraceColAsTank, nullptr},
    {"SoundOn", &SoundOn, nullptr},
    {"Players", nullptr, &Players},
    {"Rounds", nullptr, &Rounds},
    {"LandComplex", nullptr, &LandComplex},
    {"LandSmooth", nullptr, &LandSmooth},
    {"Resolution", nullptr, &Resolution},
    {"CommentDelay", nullptr, &CommentDelay},
    {"StartOrder", nullptr, &StartOrder},
    {"FStartOrder", &FStartOrder, nullptr},
    {"Economy", nullptr, &Economy},
    {"WinCondit", nullptr, &WinCondit},
    {"PBut", &PBut, nullptr},
    {"Fading", &Fading, nullptr},
};

// One line of the file; false when it makes the file bad.
bool ParseSettingLine(std::string_view line, Int& resolution) {
  const std::string_view key = LineKey(line);
  if (key.empty()) return false;
  const std::string_view value = line.substr(key.size() + 1);
  for (const SettingLine& s : kSettings) {
    if (key != s.key) continue;
    if (s.flag != nullptr) {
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

[[noreturn]] void FailWrite(const std::string& tempPath, int err) {
  ::unlink(tempPath.c_str());
  IoError(kFileName, std::strerror(err));
}

// Where the settings go: the file itself, or, when it is a link, the file the link leads to, so
// that the player's link stays a link. Also the mode and owner to give the new file (none when
// there is no file yet). Refuses, as an I/O error, a file the player may not write and anything
// that is not a plain file.
struct SaveTarget {
  std::string path;
  bool exists = false;
  struct stat st {};
};

SaveTarget FindSaveTarget() {
  SaveTarget t;
  t.path = HostPath(kFileName);
  struct stat own {};
  if (::lstat(t.path.c_str(), &own) != 0) {
    if (errno == ENOENT) return t;  // gone since the start: made anew
    IoError(kFileName, std::strerror(errno));
  }
  if (S_ISLNK(own.st_mode)) {
    char* resolved = ::realpath(t.path.c_str(), nullptr);
    if (resolved == nullptr) IoError(kFileName, std::strerror(errno));
    t.path = resolved;
    std::free(resolved);
  }
  if (::stat(t.path.c_str(), &t.st) != 0) IoError(kFileName, std::strerror(errno));
  t.exists = true;
  if (!S_ISREG(t.st.st_mode)) IoError(kFileName, "not a regular file");
  // A file without any write permission is read-only, as a DOS read-only file is, even for root;
  // otherwise the player's own permission decides.
  if ((t.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
    IoError(kFileName, std::strerror(EACCES));
  }
  return t;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
  for (const SettingLine& s : kSettings) {
    text += s.key;
    text += '=';
    if (s.flag != nullptr) {
      text += *s.flag != 0 ? "true" : "false";
    } else {
      text += std::to_string(*s.integer);
    }
    text += "\r\n";
  }
  return text;
}

void SaveSettings() {
  const std::string text = SettingsText();
  const SaveTarget target = FindSaveTarget();
  const std::string folder = FolderOf(target.path);

  // The new file is written whole and put on disk beside the old one; only then does the rename
  // replace the old one, so a save that is cut off leaves the old settings as they were. The new
  // file has a name of its own and is created only if nothing has that name (mkstemp opens with
  // O_EXCL, which never follows a link), so nothing planted beside the settings is written to.
  std::string tempPath = target.path + ".XXXXXX";
  const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) IoError(kFileName, std::strerror(errno));
  // The settings keep the file's mode (and, where we may, its owner); a new file gets the usual
  // mode for a file the player made.
  mode_t mode = 0666;
  if (target.exists) {
    mode = target.st.st_mode & 07777;
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, target.st.st_uid, target.st.st_gid);
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    FailWrite(tempPath, err);
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      FailWrite(tempPath, err);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    FailWrite(tempPath, err);
  }
  if (::close(fd) != 0) FailWrite(tempPath, errno);
  if (std::rename(tempPath.c_str(), target.path.c_str()) != 0) FailWrite(tempPath, errno);

  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}
