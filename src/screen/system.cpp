// The one way out of the program, and the platform's own report of an I/O failure.
#include "screen/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/sound.h"

namespace {
std::function<void(int)> endHandler;
}

void SetEndHandler(std::function<void(int)> handler) { endHandler = std::move(handler); }
std::function<void(int)> CurrentEndHandler() { return endHandler; }

void EndProgram(int code) {
  FlushConsole();
  if (endHandler) {
    endHandler(code);  // tests take control here; the handler does not return
  }
  if (GraphicsActive()) {
    NoSound();
    CloseGraph();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void IoError(std::string_view file, std::string_view reason) {
  FlushConsole();
  std::string msg = "I/O error: " + std::string(file) + ": " + std::string(reason) + "\n";
  if (endHandler) {
    std::fputs(msg.c_str(), stderr);
    endHandler(ExitError);
  }
  if (GraphicsActive()) CloseGraph();
  std::fflush(stdout);
  std::fputs(msg.c_str(), stderr);
  std::exit(ExitError);
}

std::string HostPath(std::string_view dosName) {
  std::string p(dosName);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

std::FILE* OpenDataFile(std::string_view dosName, std::string& reason) {
  return OpenRegularFile(HostPath(dosName), reason);
}

std::FILE* OpenRegularFile(const std::string& path, std::string& reason) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer that never comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    reason = std::strerror(errno);
    ::close(fd);
  }
  return f;
}
