// Recorded matches through the real program: every match is written to replays/, a recording
// plays back and checks, the golden replays still match, a changed replay says which shot it
// left the recording after, a cut-off match can be resumed, and writing never disturbs the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_runner.h"

namespace fs = std::filesystem;

namespace {

// Runs the game program in a GameFolder, fed by a key script or by replay arguments, and judges
// each run by exit status, printed text and the files it leaves. Small helpers read and split
// replay text, build the summary expected from a recording's end line, and list the recordings
// kept. Tests that play ShortMatch call OneRound first, because the script covers a single round.
// The divergence tests edit a golden replay as text and play the copy. A file that can't be opened
// reads as empty text, so the failure appears in the later comparison.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at '\n' and drops it. A closing newline adds no empty last line, so "a\nb\n" gives two
// lines and back() is the last written one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts a newline after each line, the last included, so Join(Lines(text)) gives back a text that
// ends with a newline.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// "replay matches: R rounds, S shots" from the recording's end line "e D R S".
std::string MatchesLine(const std::string& replay) {
  for (const std::string& l : Lines(replay)) {
    std::istringstream in(l);
    std::string kind, delta;
    int rounds = 0, shots = 0;
    if (in >> kind >> delta >> rounds >> shots && kind == "e") {
      return "replay matches: " + std::to_string(rounds) +
             (rounds == 1 ? " round, " : " rounds, ") + std::to_string(shots) +
             (shots == 1 ? " shot\n" : " shots\n");
    }
  }
  return "(no end line)";
}

std::vector<fs::path> ReplayFiles(const GameFolder& game) {
  std::vector<fs::path> files;
  // directory_iterator throws on a missing folder, and a run that records nothing may leave none,
  // so that case counts as no recordings.
  if (!fs::exists(game.File("replays"))) return files;
  for (const auto& e : fs::directory_iterator(game.File("replays"))) {
    // last.bgr is a link to one of the recordings and would count that match twice. The order of
    // the result is whatever the folder listing gives.
    if (e.path().extension() == ".bgr" && e.path().filename() != "last.bgr") {
      files.push_back(e.path());
    }
  }
  return files;
}

// Two players, one round of two shots each, the statistics, the winner screen, Quit.
constexpr const char* ShortMatch =
    "Enter Enter \"Ann\" Enter \"Bo\" Enter \"x\" "
    "Up Left Space wait:20000 Space wait:20000 PgDn Space wait:20000 Space wait:20000 "
    "Esc Down Enter wait:30000 Space Esc wait:3000 \"x\" wait:3000 Esc";

// Replaces the value up to the carriage return, so brunok.cfg must already exist, hold "Rounds="
// and end its lines with "\r\n". Without the key, replace throws; without a '\r', the rest of the
// file would go too. Call it before the run that should use the setting.
void OneRound(const GameFolder& game) {
  std::string cfg = game.Read("brunok.cfg");
  const auto at = cfg.find("Rounds=");
  cfg.replace(at, cfg.find('\r', at) - at, "Rounds=1");
  game.Write("brunok.cfg", cfg);
}

// The parameter is the golden file's name without ".bgr", and it also serves as the test's name.
class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, PlaysBackAsRecorded) {
  GameFolder game;
  const std::string file = std::string(BRUNOK_GOLDEN_DIR) + "/" + GetParam() + ".bgr";
  // The key script is empty because the key presses come from the replay.
  const RunResult r = game.Run("", {"--replay", file, "--check"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected summary is worked out from the same file, so recording a golden match anew needs
  // no change here.
  EXPECT_NE(r.out.find(MatchesLine(ReadFile(file))), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(ReplayFiles(game).empty());  // a replay that is checked records nothing
}

INSTANTIATE_TEST_SUITE_P(Matches, Golden,
                         ::testing::Values("640x480_2players", "800x600_3players",
                                           "1024x768_5players", "1280x1024_8players"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // Googletest accepts only letters, digits and underscores in these
                           // names, so a new golden file's name must keep to them.
                           return std::string(p.param);
                         });

// A key left out after shot 3 of round 2: the match cannot go on as recorded from there.
TEST(ReplayDivergence, AKeyRemovedNamesTheLastShotThatMatched) {
  GameFolder game;
  std::vector<std::string> lines =
      Lines(ReadFile(std::string(BRUNOK_GOLDEN_DIR) + "/640x480_2players.bgr"));
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("c ", 0) != 0) ++i;
  // A break leaves i on the wanted checksum line. If the loop runs out, i equals lines.size() and
  // the assertion below stops the test before any line is indexed.
  for (; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string kind, delta;
    int round = 0, shot = 0;
    if (in >> kind >> delta >> round >> shot && kind == "c" && round == 2 && shot == 3) break;
  }
  ASSERT_LT(i, lines.size()) << "the golden match has no shot 3 in round 2";
  // Looks for the next key line after the checksum, stepping over other events such as seeds.
  std::size_t key = i + 1;
  while (key < lines.size() && lines[key].rfind("k ", 0) != 0) ++key;
  ASSERT_LT(key, lines.size());
  // Stamps are stored as differences, so removing the line drops its delay as well as its key, and
  // later events come earlier by that much. If the line is a run such as "k 2 Left *3", all its
  // presses go.
  lines.erase(lines.begin() + static_cast<long>(key));
  game.Write("changed.bgr", Join(lines));

  const RunResult r = game.Run("", {"--replay", "changed.bgr", "--check"});
  EXPECT_EQ(r.status, 1);
  // The message names the last shot that still agreed, not the one where the difference showed.
  EXPECT_EQ(r.err, "replay differs from the recorded match after shot 3 of round 2\n");
  EXPECT_EQ(r.out.find("replay matches"), std::string::npos);
}

TEST(ReplayDivergence, AChangedChecksumIsCaughtAtItsShot) {
  GameFolder game;
  std::string text = ReadFile(std::string(BRUNOK_GOLDEN_DIR) + "/800x600_3players.bgr");
  // The leading newline ties the match to the start of a line, and the space after 'c' keeps the
  // header's "cfg" lines out.
  const auto first = text.find("\nc ");
  const auto second = text.find("\nc ", first + 1);
  const auto hashEnd = text.find('\n', second + 1);
  // The hash is the last field, so the character before the newline is its last digit. Swapping it
  // for '0' or '1' leaves a valid hex digit: the file still parses, and the comparison has to find
  // the change.
  text[hashEnd - 1] = text[hashEnd - 1] == '0' ? '1' : '0';
  game.Write("changed.bgr", text);
  const RunResult r = game.Run("", {"--replay", "changed.bgr", "--check"});
  EXPECT_EQ(r.status, 1);
  // The second checksum was changed, so shot 1 is the last one that matched.
  EXPECT_EQ(r.err, "replay differs from the recorded match after shot 1 of round 1\n");
}

TEST(Recording, EveryMatchIsKeptAndChecks) {
  GameFolder game;
  OneRound(game);
  const RunResult played = game.Run(ShortMatch);
  ASSERT_EQ(played.status, 0) << played.err;
  const std::vector<fs::path> files = ReplayFiles(game);
  ASSERT_EQ(files.size(), 1u);
  // YYYY-MM-DD_HH-MM-SS.bgr, and last.bgr naming it.
  const std::string name = files[0].filename().string();
  EXPECT_EQ(name.size(), 23u) << name;
  EXPECT_EQ(name.substr(10, 1), "_");
  EXPECT_EQ(fs::read_symlink(game.File("replays/last.bgr")).string(), name);
  const std::string replay = ReadFile(files[0]);
  EXPECT_EQ(replay.rfind("BRUNOK-REPLAY 2\ngame 1.0\n", 0), 0u);
  EXPECT_NE(replay.find("seat 1 human \"Ann\"\nseat 2 human \"Bo\"\n"), std::string::npos);

  const RunResult checked = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("replay matches: 1 round, 4 shots\n"), std::string::npos)
      << checked.out;
  // Watching it headless plays it the same way and records nothing new.
  const RunResult watched = game.Run("", {"--replay", "replays/last.bgr"});
  EXPECT_EQ(watched.status, 0) << watched.err;
  EXPECT_EQ(ReplayFiles(game).size(), 1u);
}

TEST(Recording, NothingWhenTheSetupIsCancelledOrRecordingIsOff) {
  GameFolder game;
  EXPECT_EQ(game.Run("Enter Esc Esc").status, 0);
  EXPECT_TRUE(ReplayFiles(game).empty());
  OneRound(game);
  // The same keys with recording switched off by the environment: the match is played to its end,
  // yet the folder stays without recordings.
  EXPECT_EQ(game.Run(ShortMatch, {}, "BRUNOK_NO_REPLAY=1").status, 0);
  EXPECT_TRUE(ReplayFiles(game).empty());
}

// A replays "folder" that is a file: the game plays exactly as it would, writes nothing, and
// says once why its match is not recorded.
TEST(Recording, AFolderThatCannotBeWrittenDoesNotDisturbTheGame) {
  GameFolder recorded, blocked;
  OneRound(recorded);
  OneRound(blocked);
  blocked.Write("replays", "not a folder");
  const std::string keys =
      std::string(ShortMatch)
          .replace(std::string(ShortMatch).rfind("Esc"), 3, "state:end.json Esc");
  const RunResult a = recorded.Run(keys);
  const RunResult b = blocked.Run(keys);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(b.err.find("I/O error: replays/"), std::string::npos) << b.err;
  EXPECT_NE(b.err.find(": Not a directory; the recording stops (it holds no shot)\n"),
            std::string::npos)
      << b.err;
  EXPECT_EQ(b.err.find("I/O error", 1), std::string::npos) << "said more than once: " << b.err;
  EXPECT_EQ(recorded.Read("end.json"), blocked.Read("end.json"));
  EXPECT_EQ(blocked.Read("replays"), "not a folder");
}

TEST(Recording, KeepsTheNewestHundred) {
  GameFolder game;
  OneRound(game);
  fs::create_directories(game.File("replays"));
  for (int i = 0; i < 120; ++i) {
    char name[40];
    // Spreads i over minutes and seconds so that names sort by age: 0 gives 00-00-00 and 119 gives
    // 00-01-59.
    std::snprintf(name, sizeof name, "replays/2001-01-01_00-%02d-%02d.bgr", i / 60, i % 60);
    game.Write(name, "old");
  }
  game.Write("replays/notes.txt", "mine");
  game.Write("replays/2001-01-01_00-00-00-2.bgr", "old, same second");
  ASSERT_EQ(game.Run(ShortMatch).status, 0);
  // 120 old files, the "-2" one and the new match make 122, so 22 must go: 00-00-00, its "-2" twin
  // and 00-00-01 to 00-00-20. That makes 00-00-21 the oldest survivor. notes.txt is neither
  // counted nor removed.
  EXPECT_EQ(ReplayFiles(game).size(), 100u);
  EXPECT_TRUE(fs::exists(game.File("replays/notes.txt")));
  EXPECT_TRUE(fs::exists(game.File("replays/2001-01-01_00-01-59.bgr")));  // the newest old one
  EXPECT_FALSE(fs::exists(game.File("replays/2001-01-01_00-00-00-2.bgr")));
  EXPECT_FALSE(fs::exists(game.File("replays/2001-01-01_00-00-20.bgr")));
  EXPECT_TRUE(fs::exists(game.File("replays/2001-01-01_00-00-21.bgr")));
}

// The program ends in the middle of the round (the key script runs out after the second shot):
// the file holds the match up to that shot, and --resume takes it up from there.
TEST(Resume, AMatchCutOffAfterAShotGoesOnFromThere) {
  GameFolder game;
  OneRound(game);
  const RunResult cut = game.Run(
      "Enter Enter \"Ann\" Enter \"Bo\" Enter \"x\" Up Left Space wait:20000 "
      "Space wait:20000 Up");
  ASSERT_EQ(cut.status, 3);
  const std::string part = ReadFile(game.File("replays/last.bgr"));
  EXPECT_EQ(part.find("\ne "), std::string::npos);
  EXPECT_EQ(Lines(part).back().rfind("c ", 0), 0u);  // it ends with the second shot's checksum

  // Checked, it is not a whole match.
  const RunResult checked = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err, "replay cut off after shot 2 of round 1\n");
  EXPECT_EQ(checked.out.find("replay matches"), std::string::npos);

  const RunResult resumed = game.Run(
      "PgDn Space wait:20000 Space wait:20000 Esc Down Enter wait:30000 Space Esc wait:3000 "
      "\"x\" wait:3000 Esc",
      {"--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  const std::string whole = ReadFile(game.File("replays/last.bgr"));
  EXPECT_NE(whole, part);
  // One replay of the whole match, which starts with the part played before.
  const auto events = [](const std::string& t) { return t.substr(t.find("\nevents\n")); };
  EXPECT_EQ(events(whole).rfind(events(part), 0), 0u);
  const RunResult all = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find("replay matches: 1 round, 4 shots\n"), std::string::npos) << all.out;
  EXPECT_EQ(ReplayFiles(game).size(), 2u);

  // A finished match has nothing to resume.
  const RunResult again = game.Run("", {"--resume"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "replays/last.bgr: the match is over; nothing to resume\n");
}

// Several matches in one run of the program, with wind, 8, 3 and 5 players: each recording is
// the whole of its match and checks alone, whatever the matches before it left behind.
class SeveralMatches : public ::testing::TestWithParam<const char*> {};

TEST_P(SeveralMatches, EachRecordingChecksAlone) {
  GameFolder game;
  OneRound(game);
  std::string keys;
  int players = 2;  // the setup opens with the last match's count; Right goes round 2 ... 8
  int shot = 0;
  for (const int want : {8, 3, 5}) {
    keys += "Enter ";
    for (int i = (want - players + 7) % 7; i > 0; --i) keys += "Right ";
    players = want;
    keys += "Enter ";
    for (int i = 1; i <= want; ++i) keys += "\"P" + std::to_string(i) + "\" Enter ";
    keys += "\"x\" ";
    for (int i = 0; i < 2 * want; ++i, ++shot) {
      keys += (shot % 3 == 0 ? "Up Left " : shot % 3 == 1 ? "Right Right PgDn " : "Home ");
      keys += "Space wait:20000 ";
    }
    keys += "Esc Up Enter wait:30000 \"x\" wait:3000 ";  // End game, the winner screen
  }
  const RunResult r = game.Run(keys + "Esc", {GetParam()}, "BRUNOK_SEED=77");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<fs::path> files = ReplayFiles(game);
  EXPECT_EQ(files.size(), 3u);
  for (const fs::path& f : files) {
    const RunResult c = game.Run("", {"--replay", f.string(), "--check"});
    EXPECT_EQ(c.status, 0) << f.filename() << ": " << c.err;
    EXPECT_NE(c.out.find("replay matches: 1 round, "), std::string::npos) << c.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SeveralMatches, ::testing::Values("-m1", "-m2", "-m3", "-m4"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string("Mode") + (p.param + 2);
                         });

// The message leaves out the "bad.bgr: " prefix, which the test adds. The bytes come from a string
// literal, so a zero byte would end them early.
struct BadFile {
  const char* name;
  std::string bytes;
  std::string message;
};

class RefusedReplay : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusedReplay, OneLineNamingTheFile) {
  GameFolder game;
  game.Write("bad.bgr", GetParam().bytes);
  // Watching and checking must refuse a file in the same way, so both are run.
  for (const bool check : {true, false}) {
    std::vector<std::string> args = {"--replay", "bad.bgr"};
    if (check) args.push_back("--check");
    const RunResult r = game.Run("", args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.bgr: " + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");  // refused before the start-up
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedReplay,
    ::testing::Values(BadFile{"Empty", "", "the file is empty"},
                      BadFile{"Picture", "\x0a\x05\x01\x08", "not a replay file of this game"},
                      BadFile{"OtherVersion", "BRUNOK-REPLAY 9\n",
                              "replay format version 9, this program reads versions 1 to 2"},
                      BadFile{"CutHeader", "BRUNOK-REPLAY 1\ngame 1.0\nstarted x\n",
                              "the file ends inside its header"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

TEST(RefusedReplay, MissingFileAndBadArguments) {
  GameFolder game;
  RunResult r = game.Run("", {"--replay", "none.bgr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "none.bgr: cannot be read\n");
  r = game.Run("", {"--resume"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "replays/last.bgr: no match to resume\n");
  r = game.Run("", {"--replay"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("usage: brunok --replay FILE [--check | --lines]"), std::string::npos);
}

}  // namespace
