#pragma once
// Runs the real program headless in a copy of the game folder.
#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

class GameFolder {
 public:
  GameFolder();  // a fresh copy of the built game folder
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path File(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  void Remove(const std::string& name) const;

  // Runs brunok with the key script (none when empty) and the arguments, headless; the command
  // is put behind the wrapper (for instance PlayerWrapper()) when one is given.
  RunResult Run(const std::string& keys, const std::vector<std::string>& args = {},
                const std::string& extraEnv = "", const std::string& wrapper = "") const;

 private:
  std::filesystem::path dir_;
};

// Runs without root, so that file permissions are checked as they are for a player. Already an
// ordinary user: nothing to do, the wrapper is empty. As root: the folder (and everything in it)
// is given to the user nobody and the wrapper drops to that user. False, with the reason, when
// the tests run as root and there is no way to switch users.
bool PlayerWrapper(std::string& wrapper, std::string& why);
// Gives the file or folder (and all below it) to the player of PlayerWrapper; nothing when the
// tests do not run as root.
void GiveToPlayer(const std::filesystem::path& path);
// A fresh temporary folder of the player's, removed at the end.
class PlayerFolder {
 public:
  PlayerFolder();
  ~PlayerFolder();
  PlayerFolder(const PlayerFolder&) = delete;
  PlayerFolder& operator=(const PlayerFolder&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};
