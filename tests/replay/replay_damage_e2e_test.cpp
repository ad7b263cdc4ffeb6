// Recordings that were cut off, changed, could not be written whole, or are not files at all:
// never reported as a match, never waited on, and never written through a planted link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/match_script.h"
#include "e2e/program_runner.h"
#include "replay/recorded_shots.h"

namespace fs = std::filesystem;

namespace {

// Two players, one round, no wind; five shots from where the tanks stand, then the pause menu's
// End game and the winner screen.
constexpr const char* FiveShots =
    "Enter Enter \"Ann\" Enter \"Bo\" Enter \"x\" "
    "Up Left Space wait:20000 Space wait:20000 Left Space wait:20000 Space wait:20000 "
    "Up Space wait:20000 Esc Up Enter wait:30000 \"x\" wait:3000 Esc";

void Settings(const GameFolder& game) {
  game.Write("brunok.cfg", e2e::SettingsText({{"Rounds", "1"}, {"NoWind", "true"}}));
}

std::string Recorded(const GameFolder& game) {
  Settings(game);
  const RunResult r = game.Run(FiveShots, {}, "BRUNOK_SEED=5");
  EXPECT_EQ(r.status, 0) << r.err;
  return game.Read("replays/last.bgr");
}

// Cut at any byte of its events: --check never calls it a match, and names the last shot it
// holds whole (a line cut inside itself is not taken, and said to be torn).
TEST(CutRecording, AtEveryByteOfItsEventsIsSaidToBeCut) {
  GameFolder game;
  const std::string whole = Recorded(game);
  const std::vector<ShotLine> shots = ShotLines(whole);
  ASSERT_GE(shots.size(), 4u);
  const std::size_t events = whole.find("\nevents\n") + 8;
  ASSERT_LT(events, shots.front().end);
  for (std::size_t size = events; size < whole.size(); ++size) {
    const std::string part = whole.substr(0, size);
    game.Write("cut.bgr", part);
    const RunResult r = game.Run("", {"--replay", "cut.bgr", "--check"});
    std::string last = "before its first shot";
    for (const ShotLine& s : shots) {
      if (s.end <= size) last = "after " + s.where;
    }
    const std::string torn = part.back() == '\n' ? "" : " (its last line is torn)";
    EXPECT_EQ(r.status, 1) << size;
    EXPECT_EQ(r.err, "replay cut off " + last + torn + "\n") << "cut to " << size << " bytes";
    EXPECT_EQ(r.out.find("replay matches"), std::string::npos) << size;
  }
  game.Write("whole.bgr", whole);
  EXPECT_EQ(game.Run("", {"--replay", "whole.bgr", "--check"}).status, 0);
}

// One change where no checksum of the battlefield looks: the digest at the end of the next
// checksum line finds it. The game line is read: another version's match is not played.
struct Change {
  const char* name;
  std::string from, to;  // the first `from` after the first line becomes `to`
  std::string error;     // empty: "line N: the file was changed before this line ..."
};

class ChangedRecording : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedRecording, IsRefused) {
  const Change& c = GetParam();
  GameFolder game;
  std::string text = Recorded(game);
  const std::size_t at = text.find(c.from, 1);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, c.from.size(), c.to);
  game.Write("changed.bgr", text);
  const RunResult r = game.Run("", {"--replay", "changed.bgr", "--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("replay matches"), std::string::npos);
  if (c.error.empty()) {
    EXPECT_NE(r.err.find(": the file was changed before this line (its digest differs)\n"),
              std::string::npos)
        << r.err;
  } else {
    EXPECT_EQ(r.err, "changed.bgr: " + c.error + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChangedRecording,
    ::testing::Values(
        Change{"StartTime", "\nstarted 20", "\nstarted 19", ""},
        Change{"SoundSetting", "cfg SoundOn true", "cfg SoundOn false", ""},
        Change{"CommentDelay", "cfg CommentDelay 1000", "cfg CommentDelay 1001", ""},
        Change{"Name", "\"Bo\"", "\"Bp\"", ""}, Change{"SeedValue", " 0= ", " 0=1 ", ""},
        Change{"KeyStamp", "\nc N1'A", "\nc N2'A", ""},
        Change{"GameVersion", "\ngame 1.0\n", "\ngame 0.9\n",
               "a match of version 0.9 of the game; this is version 1.0, which cannot play it"}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// Seat kinds in the header that the setup's keys do not give: the kind played, or the kind the
// setup opened with (from which the recorded Tab goes on). Without digests to find the change
// first, the replay itself must: it differs before its first shot.
struct SeatChange {
  const char* name;
  std::string to;  // in place of "seat 2 computer:1 from:human"
};

class SeatKindsAgainstTheKeys : public ::testing::TestWithParam<SeatChange> {};

TEST_P(SeatKindsAgainstTheKeys, Differ) {
  GameFolder game;
  Settings(game);
  // Bo's seat: Tab once, Human to Novice, and the computer plays it.
  const RunResult r = game.Run(
      "Enter Enter \"Ann\" Enter Tab Enter \"x\" Up Space wait:20000 wait:20000 Space wait:20000",
      {}, "BRUNOK_SEED=5");
  ASSERT_EQ(r.status, 3) << r.err;
  std::string text = game.Read("replays/last.bgr");
  const std::string seat = "seat 2 computer:1 from:human";
  ASSERT_NE(text.find(seat), std::string::npos) << text.substr(0, 700);
  // Without the digests the file reads as one from before them, and checks up to its cut.
  for (std::size_t at; (at = text.find(" !")) != std::string::npos;) {
    text.erase(at, text.find('\n', at) - at);
  }
  game.Write("plain.bgr", text);
  const RunResult plain = game.Run("", {"--replay", "plain.bgr", "--check"});
  EXPECT_EQ(plain.err.rfind("replay cut off after shot ", 0), 0u) << plain.err;

  text.replace(text.find(seat), seat.size(), GetParam().to);
  game.Write("changed.bgr", text);
  const RunResult changed = game.Run("", {"--replay", "changed.bgr", "--check"});
  EXPECT_EQ(changed.status, 1);
  EXPECT_EQ(changed.err, "replay differs from the recorded match before its first shot\n");
}

INSTANTIATE_TEST_SUITE_P(
    Header, SeatKindsAgainstTheKeys,
    ::testing::Values(SeatChange{"AnotherLevelPlayed", "seat 2 computer:2 from:human"},
                      SeatChange{"HumanPlayed", "seat 2 human"},
                      SeatChange{"SetupOpenedWithTheComputer", "seat 2 computer:1"}),
    [](const ::testing::TestParamInfo<SeatChange>& p) { return std::string(p.param.name); });

// A FIFO in the place of the file is refused at once, as the data files refuse one.
TEST(FifoRecording, IsRefusedAtOnce) {
  GameFolder game;
  ASSERT_EQ(::mkfifo(game.File("fifo.bgr").c_str(), 0644), 0);
  fs::create_directories(game.File("replays"));
  ASSERT_EQ(::mkfifo(game.File("replays/last.bgr").c_str(), 0644), 0);
  RunResult r = game.Run("", {"--replay", "fifo.bgr", "--check"}, "", "timeout 20");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "fifo.bgr: cannot be read (not a regular file)\n");
  r = game.Run("", {"--resume"}, "", "timeout 20");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "replays/last.bgr: cannot be read (not a regular file)\n");
}

// The files may grow no further than the limit, set just past the second shot: a disk that fills
// in the middle of the match. The game plays on and says once that the recording stopped; the
// file ends at the last shot that could be written, checks up to it, and resumes from there.
TEST(FullDisk, TheRecordingEndsAtItsLastWholeShot) {
  GameFolder measured;
  const std::vector<ShotLine> shots = ShotLines(Recorded(measured));
  ASSERT_GE(shots.size(), 4u);
  GameFolder game;
  Settings(game);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = shots[1].end + 20;  // the game's other files are smaller still
  ::signal(SIGXFSZ, SIG_IGN);          // a write past it fails (EFBIG) instead of ending the game
  ::setrlimit(RLIMIT_FSIZE, &small);
  const RunResult r = game.Run(FiveShots, {}, "BRUNOK_SEED=5");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.err.find(": File too large; the recording stops (it holds up to " + shots[1].where + ")\n"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("I/O error"), r.err.rfind("I/O error")) << "said more than once: " << r.err;
  const std::string kept = game.Read("replays/last.bgr");
  EXPECT_EQ(kept.size(), shots[1].end);

  const RunResult checked = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err, "replay cut off after " + shots[1].where + "\n");
  // Taken up again at the third shot, the match is whole once more.
  const RunResult resumed = game.Run(
      "Left Space wait:20000 Space wait:20000 Up Space wait:20000 Esc Up Enter wait:30000 \"x\" "
      "wait:3000 Esc",
      {"--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  const RunResult all = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(all.status, 0) << all.err;
}

// A file cut by hand between two shots, with the next player's aiming keys (Up twice) after the
// last checksum: resumed, the match goes on from that last whole shot, those keys not applied.
TEST(ResumeCutByHand, GoesOnFromTheLastWholeShot) {
  GameFolder game;
  const std::string whole = Recorded(game);
  const std::vector<ShotLine> shots = ShotLines(whole);
  ASSERT_GE(shots.size(), 3u);
  const std::string atShot = whole.substr(0, shots[1].end);
  const std::string withKeys = atShot + "k 2U*2/2\n";
  std::string states[2];
  for (int i = 0; i < 2; ++i) {
    fs::remove_all(game.File("replays"));
    fs::create_directories(game.File("replays"));
    game.Write("replays/last.bgr", i == 0 ? atShot : withKeys);
    const RunResult r = game.Run("state:s.json", {"--resume"});
    EXPECT_EQ(r.status, 3) << r.err;
    states[i] = game.Read("s.json");
  }
  EXPECT_FALSE(states[0].empty());
  EXPECT_EQ(states[0], states[1]);
}

// A link planted at the name of every file the game makes: the settings' new file
// (brunok.cfg.new), the recording itself (at every name the next minute could give it), the
// newest recording's link (last.bgr.new), a key script's state dump's new file. None is followed.
TEST(PlantedLinks, AreNeverFollowed) {
  GameFolder game;
  Settings(game);
  game.Write("victim", "precious");
  const fs::path victim = game.File("victim");
  fs::create_directories(game.File("replays"));
  std::vector<fs::path> planted = {game.File("brunok.cfg.new"), game.File("replays/last.bgr.new"),
                                   game.File("s.json.new")};
  // The recording is named by the wall clock when the match starts: the next minute's names.
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 60; ++s) {
    const std::time_t t = now + s;
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "replays/%Y-%m-%d_%H-%M-%S.bgr", &tm);
    planted.push_back(game.File(name));  // the recording goes to the next name, "-2"
  }
  for (const fs::path& p : planted) fs::create_symlink(victim, p);
  struct stat before {};
  ::stat(game.File("brunok.cfg").c_str(), &before);
  // Options, where Enter saves the settings; then a match, and a state dump.
  std::string keys = FiveShots;
  keys.replace(keys.rfind("Esc"), 3, "state:s.json Esc");
  const RunResult r = game.Run("Down Enter Enter wait:2000 Up " + keys, {}, "BRUNOK_SEED=5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(game.Read("victim"), "precious");
  struct stat after {};
  ::stat(game.File("brunok.cfg").c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino) << "the settings were not saved";
  EXPECT_NE(game.Read("brunok.cfg").find("Rounds=1"), std::string::npos);
  EXPECT_FALSE(game.Read("s.json").empty());
  EXPECT_NE(game.Read("replays/last.bgr").find("\ne "), std::string::npos);
  EXPECT_NE(fs::read_symlink(game.File("replays/last.bgr")).string().find("-2.bgr"),
            std::string::npos);
  // Left where they were, or (the newest recording's own link) taken away: never written to.
  for (const fs::path& p : planted) {
    EXPECT_TRUE(fs::is_symlink(p) || p.filename() == "last.bgr.new") << p;
  }
}

}  // namespace
