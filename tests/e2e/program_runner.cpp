/*
 * Gives each test a temporary folder of its own and runs the game there through the shell. Run
 * passes the key script in as a file, sends both output streams to files in the same folder and
 * reads them back once the command has ended. Under root, PlayerWrapper builds a command prefix
 * that drops to an ordinary user, and GiveToPlayer hands that user the files it needs.
 */
#include "e2e/program_runner.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

GameFolder::GameFolder() {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("brunok-e2e-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
  fs::copy(BRUNOK_GAME_DIR, dir_, fs::copy_options::recursive);
}

GameFolder::~GameFolder() {
  // With an error code remove_all reports a failed delete without throwing, which a destructor
  // must not do.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void GameFolder::Write(const std::string& name, const std::string& bytes) const {
  fs::create_directories(File(name).parent_path());
  std::ofstream f(File(name), std::ios::binary);
  f << bytes;
}

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string GameFolder::Read(const std::string& name) const {
  std::ifstream f(File(name), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void GameFolder::Remove(const std::string& name) const { fs::remove(File(name)); }

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}
}  // namespace

// Wrapper and extraEnv go in unquoted, so the shell splits them into words; each of args stays one
// word.
RunResult GameFolder::Run(const std::string& keys, const std::vector<std::string>& args,
                          const std::string& extraEnv, const std::string& wrapper) const {
  std::string env = "BRUNOK_VIDEO=headless ";
  if (!keys.empty()) {
    Write("keys.txt", keys);
    env += "BRUNOK_KEYS=keys.txt ";
  }
  // A run that hangs is cut off (status 124) rather than holding up the whole suite.
  std::string cmd = "cd " + Quote(dir_.string()) + " && " + wrapper + " timeout 300 env " + env +
                    extraEnv + " ./brunok";
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >stdout.txt 2>stderr.txt";
  RunResult r;
  int raw = std::system(cmd.c_str());
  // The value -1 means the shell itself did not exit normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Read("stdout.txt");
  r.err = Read("stderr.txt");
  return r;
}

namespace {
constexpr const char* Player = "nobody";

bool HaveSetpriv() { return std::system("command -v setpriv >/dev/null 2>&1") == 0; }
}  // namespace

bool PlayerWrapper(std::string& wrapper, std::string& why) {
  wrapper.clear();
  if (::geteuid() != 0) return true;
  if (::getpwnam(Player) == nullptr) {
    why = "the tests run as root and there is no user nobody to run the game as";
    return false;
  }
  if (!HaveSetpriv()) {
    why = "the tests run as root and setpriv is missing, so they cannot run the game as nobody";
    return false;
  }
  const passwd* pw = ::getpwnam(Player);
  // Clearing the groups matters too, since root's supplementary groups could still open files to
  // the game.
  wrapper = "setpriv --reuid=" + std::to_string(pw->pw_uid) +
            " --regid=" + std::to_string(pw->pw_gid) + " --clear-groups";
  return true;
}

void GiveToPlayer(const fs::path& path) {
  if (::geteuid() != 0) return;
  const passwd* pw = ::getpwnam(Player);
  if (pw == nullptr) return;
  auto give = [&](const fs::path& p) {
    // lchown changes a link itself, not the file it points to.
    [[maybe_unused]] const int ignored = ::lchown(p.c_str(), pw->pw_uid, pw->pw_gid);
  };
  give(path);
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder is not walked into.
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    for (const auto& e : fs::recursive_directory_iterator(path, ec)) give(e.path());
  }
}

PlayerFolder::PlayerFolder() {
  std::random_device rd;
  dir_ =
      fs::temp_directory_path() / ("brunok-player-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
  GiveToPlayer(dir_);
}

PlayerFolder::~PlayerFolder() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}
