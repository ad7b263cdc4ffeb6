#pragma once
// The one way the game writes a file: the settings, the seat token, the reports of a shared
// match that differed, the key scripts' pictures and state dumps (WriteFileSafely), and the
// recordings, which grow after every shot (AppendingFile). A file is only ever created where
// nothing has its name (O_EXCL, O_NOFOLLOW), so a link planted there is never followed.
//
// WriteFileSafely writes the new text whole into a file of its own beside the target, puts it on
// disk, and only then renames it over the target, so the target is always either the old file or
// the whole new one. The file of its own is the target's name with ".new", or a random one when
// that is taken.
#include <cstddef>
#include <string>
#include <string_view>

struct SafeWrite {
  // A target that is a link: written through to the file it leads to (the link stays a link), or
  // replaced by the new file.
  bool throughLink = false;
  // The mode of a file made anew, less the umask; an existing target keeps its own.
  unsigned newMode = 0666;
};

// False, with the reason (strerror's words, or "not a regular file"), when the file could not be
// written; the target is then as it was. A target that has no write permission at all, or that
// the player may not write, is refused ("Permission denied"), even for root.
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason,
                     const SafeWrite& how = {});

// The same, ending the program with the game's I/O error line ("I/O error: NAME: REASON") on
// failure; `name` is the file as the player knows it.
void WriteFileOrFail(const std::string& path, std::string_view name, std::string_view bytes,
                     const SafeWrite& how = {});

// A file that grows by whole pieces (a recording, by a shot's lines): each piece is appended (and
// put on disk when `sync`), and a piece that cannot be written whole (a full disk) is taken back,
// so the file always ends where a piece ended.
class AppendingFile {
 public:
  AppendingFile() = default;
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;
  ~AppendingFile() { Close(); }

  // Makes the file, only where nothing has that name; false with the reason ("File exists" when
  // the name is taken).
  bool Create(const std::string& path, std::string& reason, unsigned mode = 0644);
  // False with the reason when the piece could not be written whole; the file then ends as it did.
  bool Append(std::string_view piece, std::string& reason, bool sync = true);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};
