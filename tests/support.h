#pragma once
// Shared test fixtures: a fresh game state, the headless host, captured console output, and a
// program end that returns control to the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"

struct ProgramEnded {
  int code;
};

// Every test that touches the platform or the game state derives from this.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Console output since the test began (finished lines; with terminal capture, redraws too).
  std::string output;
  void CaptureAsTerminal();

  // Enters graphics in a mode (2, 3, 4 or 6) without a driver file.
  void OpenScreen(int mode = 2);

  // Runs the statement, expecting it to end the program with the code.
  template <class F>
  int RunToEnd(F&& f) {
    try {
      f();
    } catch (const ProgramEnded& e) {
      return e.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1000;
  }
};

// A temporary folder made the current directory for the test's life.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }
  // Writes a file (name relative to the folder, "/" separated) with the bytes.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// True under CI (CI=true), where every test must run: a test that cannot run here fails.
bool UnderCi();
// Ends the test that cannot run on this machine, saying why: skipped, or failed under CI.
#define BRUNOK_CANNOT_RUN(why)                                                           \
  do {                                                                                   \
    if (UnderCi()) FAIL() << "this test cannot run: " << (why) << " (under CI it must)"; \
    GTEST_SKIP() << (why);                                                               \
  } while (0)

// The whole file as bytes (empty when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);

// Queues keys for ReadKey: plain characters, and 'extended' scan codes.
void TypeKeys(const std::string& chars);
void TypeExtended(unsigned char scan);
