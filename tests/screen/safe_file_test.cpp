// The one way the game writes a file: whole or not at all, never through a link planted at the
// name of its new file, the target's mode kept, and a refusal that says why.
#include "screen/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class SafeFileTest : public GameTest {
 protected:
  TempDir dir;  // the current folder; "elsewhere" in it is where a planted link leads
  std::string reason;
  void SetUp() override {
    GameTest::SetUp();
    fs::create_directories("elsewhere");
  }
};

// A link at the new file's first name (TARGET.new) and at the target's own name: the first is
// left alone and the file is written under another name, the second is replaced, not followed.
TEST_F(SafeFileTest, APlantedLinkIsNeverFollowed) {
  dir.Write("elsewhere/victim", "precious");
  const fs::path victim = fs::absolute("elsewhere/victim");
  for (const char* target : {"brunok.token", "replays/2027-01-04_01-02-03.bgr"}) {
    fs::create_directories(dir.path() / "replays");
    const fs::path fresh = dir.path() / (std::string(target) + ".new");
    fs::create_symlink(victim, fresh);
    ASSERT_TRUE(WriteFileSafely(target, "new text\n", reason)) << target << ": " << reason;
    EXPECT_EQ(dir.Read(target), "new text\n") << target;
    EXPECT_TRUE(fs::is_symlink(fresh)) << target;
    fs::remove(fresh);

    fs::remove(target);
    fs::create_symlink(victim, target);
    ASSERT_TRUE(WriteFileSafely(target, "again\n", reason)) << target << ": " << reason;
    EXPECT_FALSE(fs::is_symlink(target)) << target;
    EXPECT_EQ(dir.Read(target), "again\n") << target;
    EXPECT_EQ(ReadWholeFile(victim), "precious") << target;
  }
  // Nothing of ours is left beside the targets.
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name.find(".new"), std::string::npos) << name;
    EXPECT_EQ(name.find("token."), std::string::npos) << name;
    EXPECT_EQ(name.find(".bgr."), std::string::npos) << name;
  }
}

// The settings file may be the player's link: written through, the link stays.
TEST_F(SafeFileTest, ThroughALinkWhenAsked) {
  dir.Write("elsewhere/my.cfg", "old");
  ::chmod("elsewhere/my.cfg", 0640);
  fs::create_symlink(fs::absolute("elsewhere/my.cfg"), "brunok.cfg");
  SafeWrite how;
  how.throughLink = true;
  ASSERT_TRUE(WriteFileSafely("brunok.cfg", "new", reason, how)) << reason;
  EXPECT_TRUE(fs::is_symlink("brunok.cfg"));
  EXPECT_EQ(dir.Read("elsewhere/my.cfg"), "new");
  EXPECT_EQ(ModeOf("elsewhere/my.cfg"), 0640u);
}

TEST_F(SafeFileTest, KeepsTheModeOrGivesTheNewOne) {
  dir.Write("kept", "old");
  ::chmod("kept", 0604);
  ASSERT_TRUE(WriteFileSafely("kept", "new", reason)) << reason;
  EXPECT_EQ(ModeOf("kept"), 0604u);
  SafeWrite secret;
  secret.newMode = 0600;
  ASSERT_TRUE(WriteFileSafely("secret", "token", reason, secret)) << reason;
  EXPECT_EQ(ModeOf("secret"), 0600u);
}

// Refused, and the old file as it was: no write permission at all (even for root), something
// that is not a plain file, a folder that is not there.
TEST_F(SafeFileTest, ARefusalLeavesTheTargetAsItWas) {
  dir.Write("locked", "old");
  ::chmod("locked", 0444);
  EXPECT_FALSE(WriteFileSafely("locked", "new", reason));
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_EQ(dir.Read("locked"), "old");
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  EXPECT_FALSE(WriteFileSafely("pipe", "new", reason));
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_FALSE(WriteFileSafely("gone/file", "new", reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(fs::exists("locked.new"));
}

TEST_F(SafeFileTest, FailingIsTheGamesIoErrorLine) {
  dir.Write("locked", "old");
  ::chmod("locked", 0444);
  EXPECT_EQ(RunToEnd([] { WriteFileOrFail("locked", "brunok.token", "new"); }), 1);
}

// A file that grows piece by piece: made only where nothing is (a link there is not followed),
// and a piece that does not fit (the file may grow no further than 20 bytes here) is taken back
// whole, so the file ends where the last whole piece ended.
TEST_F(SafeFileTest, AnAppendingFileEndsAtItsLastWholePiece) {
  dir.Write("elsewhere/victim", "precious");
  fs::create_symlink(fs::absolute("elsewhere/victim"), "planted.bgr");
  AppendingFile file;
  EXPECT_FALSE(file.Create("planted.bgr", reason));
  EXPECT_EQ(reason, "File exists");
  ASSERT_TRUE(file.Create("match.bgr", reason)) << reason;
  ASSERT_TRUE(file.Append("line one\n", reason)) << reason;
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 20;
  ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool fitted = file.Append("line two is long\n", reason);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(fitted);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(dir.Read("match.bgr"), "line one\n");
  ASSERT_TRUE(file.Append("line 2\n", reason)) << reason;
  EXPECT_EQ(dir.Read("match.bgr"), "line one\nline 2\n");
  EXPECT_EQ(dir.Read("elsewhere/victim"), "precious");
}

}  // namespace
