#pragma once
// Recording and playing back matches. Every match is recorded, from the game setup screen to the
// winner screen or the pause menu's End game, into replays/ of the game folder; a replay feeds a
// match its keys and clock values from a file and checks the battlefield after every shot.
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_file.h"

// ---- What the match tells the recording (no-ops when nothing records or plays) ----
void ReplayMatchBegins();     // the game setup screen is about to open
void ReplaySetupConfirmed();  // the players are named and the match starts
void ReplayShotEnds();        // a shot has been resolved and the turn has passed
void ReplayMatchEnds();       // the match is over, ended from the pause menu or cancelled

// ---- For a match shared across machines ----
// Called after every shot with its number in the whole run (1, 2, ...) and the checksum the
// recording keeps; it may end the program (the machines disagree).
using ShotObserver = void (*)(int shot, std::uint64_t hash);
void SetShotObserver(ShotObserver observer);
// The recordings' start time (seconds since 1970) in place of the local clock: every machine of
// a shared match names and stamps its replay with the host's start. 0: the local clock.
void SetReplayStartTime(std::int64_t seconds);
// The computer at `level` types for player number `seat` from the read now beginning (its
// machine left): kept as a seat event, which playback puts in force at the same read.
void ReplaySeatTaken(int seat, int level);

// ---- Recording ----
// Off until the program turns it on (it does unless BRUNOK_NO_REPLAY=1, which the benchmark
// that compares with and without uses); the tests of single screens never record.
void SetRecording(bool on);
constexpr const char* ReplayFolder = "replays";
constexpr int ReplaysKept = 100;
// The files of recorded matches in ReplayFolder (their own names, not last.bgr nor anything
// else), the newest first; `except` left out.
std::vector<std::string> RecordedMatches(const std::string& except = "");

// ---- Playing back ----
enum class PlaybackMode {
  Watch,   // on the screen at the game's pace; Space doubles the speed, P pauses, Esc leaves
  Check,   // headless, as fast as the machine can; prints whether it matches
  Resume,  // nothing shown up to the end of the file, then the keyboard is the players' again
};
// Installs the replay: from the next match on, its keys and clock values are the game's. Wraps
// the host in use for the mode's pace.
void StartPlayback(Replay replay, std::string file, PlaybackMode mode);
bool PlaybackRunning();  // still feeding the game from the file
// After the played match has returned: reports how it went and ends the program (0 when it
// matched, 1 when it differed).
[[noreturn]] void FinishPlayback();
// A replay watched from the game's own screens: `match` (the game's match) plays it on the
// screen as --replay does, and its end (the match over, Esc, a difference or a cut, each said
// on the panel until a key) comes back here instead of ending the program; the host, the
// recording and the screen are as they were (the settings are the caller's to put back). A
// closed window still ends the program.
void WatchReplay(Replay replay, std::string file, void (*match)());
