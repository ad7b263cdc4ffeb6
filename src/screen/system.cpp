// The one way out of the program, and the platform's own report of an I/O failure.
#include "screen/system.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/sound.h"

namespace {
std::function<void(int)> endHandler;
}

void SetEndHandler(std::function<void(int)> handler) { endHandler = std::move(handler); }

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
