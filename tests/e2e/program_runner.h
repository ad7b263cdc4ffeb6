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

  // Runs brunok with the key script (none when empty) and the arguments, headless.
  RunResult Run(const std::string& keys, const std::vector<std::string>& args = {},
                const std::string& extraEnv = "") const;

 private:
  std::filesystem::path dir_;
};
