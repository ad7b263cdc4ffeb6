#pragma once
// The one way the game writes a file: the settings, the seat token, the recordings, the reports
// of a shared match that differed, the key scripts' pictures and state dumps. The new text is
// written whole into a file of its own beside the target, put on disk, and only then renamed over
// the target, so the target is always either the old file or the whole new one. The file of its
// own is created only where nothing has its name (O_EXCL, O_NOFOLLOW): a link planted there is
// never followed; the name is the target's with ".new", or a random one when that is taken.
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
