#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "screen/console.h"
#include "screen/host/host.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {
std::string consoleSink;
std::filesystem::path scratch;

void RemoveScratch() {
  std::error_code ec;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
}
}  // namespace

void FuzzSetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  SetHost(MakeHeadlessHost(0));
  ResetDelayClock();
  SetEndHandler([](int code) { throw FuzzProgramEnded{code}; });
  CaptureConsole(&consoleSink);
  const std::filesystem::path shm("/dev/shm");
  std::error_code ec;
  const std::filesystem::path root =
      std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
  scratch = root / ("brunok-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);
  std::atexit(RemoveScratch);
}

void FuzzResetConsole() {
  ResetConsole();
  consoleSink.clear();
}

void FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) FuzzFail("cannot write the scratch file " + name);
  if (size > 0 && std::fwrite(data, 1, size, f) != size) FuzzFail("short write of " + name);
  if (std::fclose(f) != 0) FuzzFail("cannot close " + name);
}

void FuzzFail(std::string_view what) {
  std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}
