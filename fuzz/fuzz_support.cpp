#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The flags of libFuzzer that name a file or a folder (a prefix, for artifact_prefix).
constexpr std::string_view PathFlags[] = {
    "-artifact_prefix=",     "-exact_artifact_path=", "-dict=",
    "-merge_control_file=",  "-features_dir=",        "-stop_file=",
    "-mutation_graph_file=", "-data_flow_trace=",     "-seed_inputs="};

std::string Absolute(std::string_view path) {
  if (path.empty() || path.front() == '@') return std::string(path);  // @file lists stay as given
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? std::string(path) : p.string();
}

// A comma-separated list of paths (seed_inputs), each made absolute.
std::string AbsoluteList(std::string_view list) {
  std::string out;
  while (true) {
    const std::size_t comma = list.find(',');
    out += Absolute(list.substr(0, comma));
    if (comma == std::string_view::npos) break;
    out += ',';
    list.remove_prefix(comma + 1);
  }
  return out;
}

std::vector<std::string> argumentStore;
std::vector<char*> argumentPointers;
}  // namespace

// libFuzzer reads and writes its corpus folders, crash files and dictionaries by the paths on its
// command line, long after FuzzSetUp has moved into the scratch folder: a relative path would then
// name a place inside the scratch folder. So every path is made absolute here, before the move.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  argumentStore.clear();
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0) {
      if (!arg.empty() && arg.front() != '-') {
        arg = Absolute(arg);  // a corpus folder or an input to run
      } else {
        for (std::string_view flag : PathFlags) {
          if (arg.rfind(flag, 0) != 0) continue;
          const std::string_view value = std::string_view(arg).substr(flag.size());
          arg =
              std::string(flag) + (flag == "-seed_inputs=" ? AbsoluteList(value) : Absolute(value));
          break;
        }
      }
    }
    argumentStore.push_back(std::move(arg));
  }
  argumentPointers.clear();
  for (std::string& a : argumentStore) argumentPointers.push_back(a.data());
  argumentPointers.push_back(nullptr);
  *argv = argumentPointers.data();
  return 0;
}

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
