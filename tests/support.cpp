/*
 * Puts the program's global state into a known condition before a test, and gives tests a scratch
 * folder and queued keystrokes. SetUp installs an end handler that throws ProgramEnded, which
 * RunToEnd catches and turns into the exit code. Console text is captured through a pointer to the
 * fixture's own string, so TearDown detaches it before the fixture is destroyed.
 */
#include "support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "base/game_state.h"
#include "screen/console.h"
#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/overlay.h"
#include "screen/system.h"
#include "screen/timer.h"

void GameTest::SetUp() {
  ResetGameState();
  SetEndHandler([](int code) { throw ProgramEnded{code}; });
  SetHost(MakeHeadlessHost(0));
  ResetDelayClock();
  for (int i = 0; i < 256; ++i) SetDacEntry(i, 0, 0, 0);
  ClearKeyboard();
  StartKeyScript({});
  ResetOverlay();
  ResetConsole();
  output.clear();
  CaptureConsole(&output);
}

void GameTest::TearDown() {
  if (GraphicsActive()) CloseGraph();
  CaptureConsole(nullptr);
  ResetConsole();
  SetEndHandler(nullptr);
  ClearKeyboard();
}

void GameTest::CaptureAsTerminal() { CaptureConsole(&output, true); }

void GameTest::OpenScreen(int mode) { ASSERT_EQ(OpenGraphics(mode), grOk); }

TempDir::TempDir() {
  previous_ = std::filesystem::current_path();
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("brunok-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

// The error_code overloads keep a failed cleanup from throwing out of the destructor. The old
// directory is restored first because some systems refuse to remove a current directory.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(dir_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  auto p = dir_ / name;
  // An ofstream creates no folders, so a name such as "a/b.txt" needs "a" made first.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

std::string TempDir::Read(const std::string& name) const { return ReadWholeFile(dir_ / name); }

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void TypeKeys(const std::string& chars) {
  // Iterating as unsigned char keeps bytes above 127 positive where plain char is signed.
  for (unsigned char c : chars) PushKeystroke({c, false});
}

void TypeExtended(unsigned char scan) { PushKeystroke({scan, true}); }
