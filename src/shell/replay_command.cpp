#include "shell/replay_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/game_state.h"
#include "base/settings.h"
#include "match/match_driver.h"
#include "replay/replay_file.h"
#include "replay/replay_session.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/message_panel.h"
#include "screen/palette.h"
#include "screen/system.h"

namespace {

constexpr std::size_t MaxReplayBytes = 16u << 20;

struct Request {
  std::string file;
  PlaybackMode mode = PlaybackMode::Watch;
  Replay replay;  // its header: the events have gone to the playback
};
// Filled by TakeReplayArguments and emptied by RunRequestedReplay; empty means an ordinary run.
std::optional<Request> request;

[[noreturn]] void Refuse(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(1);
}

// The file is read whole, up to the cap, and only if it is a plain file: a FIFO or a device in
// its place is refused at once rather than waited on. False with the line that says why.
bool ReadReplay(const std::string& file, bool resuming, Replay& replay, std::string& why) {
  const auto no = [&](const std::string& line) {
    why = line;
    return false;
  };
  std::string reason;
  std::FILE* in = OpenRegularFile(file, reason);
  if (!in) {
    const bool missing = reason == std::strerror(ENOENT);
    if (resuming && missing) return no(file + ": no match to resume");
    return no(file + ": cannot be read" + (missing ? "" : " (" + reason + ")"));
  }
  // As much memory as the file holds, never more than the cap.
  std::string text;
  char buffer[16384];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (text.size() + n > MaxReplayBytes) {
      std::fclose(in);
      return no(file + ": too large for a replay");
    }
    text.append(buffer, n);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return no(file + ": cannot be read");
  std::string error;
  const bool parsed = ParseReplay(text, replay, error);
  // Another version's match is named as such, however else its file may differ.
  if (!replay.game.empty() && !ReplayGameFits(replay, error)) return no(file + ": " + error);
  if (!parsed) return no(file + ": " + error);
  if (resuming && replay.complete) return no(file + ": the match is over; nothing to resume");
  return true;
}

// A file that cannot be watched, in a window: the line goes to the terminal at once and onto
// the screen once the game has one (RunRequestedReplay), until a key.
std::string unwatchable;

}  // namespace

std::vector<std::string> TakeReplayArguments(const std::vector<std::string>& args) {
  const char* off = std::getenv("BRUNOK_NO_REPLAY");
  const bool recording = !(off && std::strcmp(off, "1") == 0);
  const auto is = [&](std::size_t i, const char* word) { return args[i] == word; };
  const auto usage = [] {
    Refuse("usage: brunok --replay FILE [--check | --lines]  or  brunok --resume");
  };
  bool any = false;
  for (const std::string& a : args) {
    if (a == "--replay" || a == "--check" || a == "--resume" || a == "--lines") any = true;
    if (a == "--host" || a == "--join") break;  // a match across machines: its own arguments
  }
  if (!any) {
    SetRecording(recording);
    return args;
  }

  Request r;
  // The file one event a line, to read: printed, and the program ends.
  if (args.size() == 3 && is(0, "--replay") && is(2, "--lines") && args[1].rfind("--", 0) != 0) {
    std::string why;
    if (!ReadReplay(args[1], false, r.replay, why)) Refuse(why);
    std::fputs(ReplayAsLines(r.replay).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }
  if (args.size() == 1 && is(0, "--resume")) {
    r.file = std::string(ReplayFolder) + "/last.bgr";
    r.mode = PlaybackMode::Resume;
  } else if (args.size() == 2 && is(0, "--replay") && args[1].rfind("--", 0) != 0) {
    r.file = args[1];
  } else if (args.size() == 3 && is(0, "--replay") && is(2, "--check") &&
             args[1].rfind("--", 0) != 0) {
    r.file = args[1];
    r.mode = PlaybackMode::Check;
  } else if (args.size() == 3 && is(0, "--check") && is(1, "--replay") &&
             args[2].rfind("--", 0) != 0) {
    r.file = args[2];
    r.mode = PlaybackMode::Check;
  } else {
    usage();
  }
  std::string why;
  if (!ReadReplay(r.file, r.mode == PlaybackMode::Resume, r.replay, why)) {
    if (r.mode != PlaybackMode::Watch || CurrentHost().Headless()) Refuse(why);
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    SetRecording(false);
    unwatchable = why;
    return {};
  }

  // A resumed match goes on being recorded; a replay that is only watched or checked is not.
  SetRecording(r.mode == PlaybackMode::Resume && recording);
  // The screen of the recorded match: a resolution chosen here is not overwritten by the file.
  Resolution = r.replay.settings[SettingIndex(Resolution)];
  // A check runs headless on a virtual clock, whatever the environment says.
  if (r.mode == PlaybackMode::Check) SetHost(MakeHeadlessHost(0));
  Replay events = r.replay;
  r.replay.events = {};
  StartPlayback(std::move(events), r.file, r.mode);
  request = std::move(r);
  return {};
}

void RunRequestedReplay() {
  if (!unwatchable.empty()) {
    LoadPalette("Gfx\\game.pal");  // the game's panels' colours: the menu has not faded in yet
    ShowMessageUntilKey(unwatchable);
    EndProgram(1);
  }
  if (!request) return;
  const Request r = std::move(*request);
  request.reset();
  ApplySettings(r.replay.settings);
  if (GetMaxX() + 1 != r.replay.width || GetMaxY() + 1 != r.replay.height) {
    CloseGraph();
    Refuse(r.file + ": the screen " + std::to_string(r.replay.width) + "x" +
           std::to_string(r.replay.height) + " could not be opened");
  }
  MenuChoice = MenuStartGame;
  RunMatch();
  if (r.mode != PlaybackMode::Resume) FinishPlayback();
}

void WatchFromScreens(const std::string& file) {
  Replay replay;
  std::string why;
  if (!ReadReplay(file, false, replay, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    ShowMessageUntilKey(why);
    return;
  }
  std::int16_t saved[SettingCount];
  CaptureSettings(saved);
  const Int openMode = Resolution;
  ApplySettings(replay.settings);
  const bool switched = Resolution != openMode;
  if (switched) SetGraphMode(Resolution);
  if (GetMaxX() + 1 == replay.width && GetMaxY() + 1 == replay.height) {
    MenuChoice = MenuStartGame;
    WatchReplay(std::move(replay), file, &RunMatch);
  } else {
    ShowMessageUntilKey(file + ": the screen " + std::to_string(replay.width) + "x" +
                        std::to_string(replay.height) + " could not be opened");
  }
  ApplySettings(saved);
  Resolution = openMode;
  if (switched) SetGraphMode(Resolution);
  MenuChoice = MenuStartGame;
}
