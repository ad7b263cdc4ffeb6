#include "replay/replay_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/game_state.h"
#include "base/keys.h"
#include "base/seats.h"
#include "replay/checksum.h"
#include "replay/playback_host.h"
#include "replay/replay_lines.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/input_tap.h"
#include "screen/message_panel.h"
#include "screen/safe_file.h"
#include "screen/sound.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {

// ---- The file being written ------------------------------------------------------------------

// A replay file's name: the local time of the match start, and "-N" when that name was taken.
bool ReplayName(const std::string& name, std::string& stamp, int& suffix) {
  // YYYY-MM-DD_HH-MM-SS[-N].bgr
  if (name.size() < 23 || name.substr(name.size() - 4) != ".bgr") return false;
  const std::string base = name.substr(0, name.size() - 4);
  static const char Pattern[] = "dddd-dd-dd_dd-dd-dd";
  for (int i = 0; i < 19; ++i) {
    const char c = base[static_cast<std::size_t>(i)];
    if (Pattern[i] == 'd' ? (c < '0' || c > '9') : c != Pattern[i]) return false;
  }
  stamp = base.substr(0, 19);
  suffix = 1;
  if (base.size() == 19) return true;
  // At most four digits follow the dash, which keeps suffix far inside an int.
  if (base[19] != '-' || base.size() > 24) return false;
  suffix = 0;
  for (std::size_t i = 20; i < base.size(); ++i) {
    if (base[i] < '0' || base[i] > '9') return false;
    suffix = suffix * 10 + (base[i] - '0');
  }
  return suffix >= 2;
}

}  // namespace

std::vector<std::string> RecordedMatches(const std::string& except) {
  struct Entry {
    std::string stamp;
    int suffix;
    std::string name;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(ReplayFolder, ec)) {
    Entry e;
    e.name = item.path().filename().string();
    if (e.name == except || !ReplayName(e.name, e.stamp, e.suffix)) continue;
    if (!item.is_regular_file(ec) || item.is_symlink(ec)) continue;
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.suffix > b.suffix;
  });
  std::vector<std::string> names;
  for (Entry& e : entries) names.push_back(std::move(e.name));
  return names;
}

namespace {

// The file of a match: after every shot its line is appended, and put on disk as a round begins
// and at the end (a program killed loses nothing the system has; a power cut, at most the round
// being played). A shot's line that cannot be written whole (a full disk, a folder taken away) is
// taken back, so the file ends at the last shot that could be written, and this match's
// recording ends there; the game plays on.
class ReplayWriter {
 public:
  void Begin(const std::string& stamp) {
    stamp_ = stamp;
    name_.clear();
    written_ = false;
    file_.Close();
    copy_.Close();
    failed_ = false;
  }

  // The lines since the last call. False the first time they cannot be written, with the file's
  // name and the reason; nothing more is written for this match then.
  // With `sync`, everything written so far is put on disk too.
  bool Append(const std::string& lines, bool sync, std::string& name, std::string& reason) {
    if (failed_) return true;
    if (lines.empty() && !file_.IsOpen()) return true;
    if (!file_.IsOpen() && !Open(reason)) return Failed(name);
    if (!file_.Append(lines, reason, sync)) return Failed(name);
    written_ = true;
    // The copy where links cannot be made follows as well as it can.
    std::string ignored;
    if (copy_.IsOpen() && !copy_.Append(lines, ignored, sync)) copy_.Close();
    return true;
  }

 private:
  bool Failed(std::string& name) {
    failed_ = true;
    file_.Close();
    copy_.Close();
    name = std::string(ReplayFolder) + "/" + (name_.empty() ? stamp_ + ".bgr" : name_);
    if (!name_.empty() && !written_) ::unlink(name.c_str());  // it would hold nothing
    return false;
  }

  // The first free name of the match's start time; a name taken (by a link too) is passed by.
  bool Open(std::string& reason) {
    ::mkdir(ReplayFolder, 0755);
    for (int n = 1; n <= 99; ++n) {
      const std::string name = stamp_ + (n == 1 ? "" : "-" + std::to_string(n)) + ".bgr";
      if (file_.Create(std::string(ReplayFolder) + "/" + name, reason)) {
        name_ = name;
        PointLastAt(name);
        Prune(name);
        return true;
      }
      if (reason != std::strerror(EEXIST)) return false;
    }
    return false;
  }

  // replays/last.bgr is a link to the newest file, or a copy of it where links cannot be made.
  void PointLastAt(const std::string& name) {
    const std::string folder = ReplayFolder;
    const std::string last = folder + "/last.bgr";
    const std::string fresh = folder + "/last.bgr.new";
    ::unlink(fresh.c_str());  // whatever is there, a link too, is taken away, never followed
    if (::symlink(name.c_str(), fresh.c_str()) == 0 && ::rename(fresh.c_str(), last.c_str()) == 0) {
      return;
    }
    ::unlink(fresh.c_str());
    ::unlink(last.c_str());
    std::string ignored;
    copy_.Create(last, ignored);
  }

  // Only the newest files are kept; files that are not replays of ours are left alone.
  static void Prune(const std::string& current) {
    const std::vector<std::string> names = RecordedMatches(current);
    std::error_code ec;
    for (std::size_t i = ReplaysKept - 1; i < names.size(); ++i) {
      std::filesystem::remove(std::filesystem::path(ReplayFolder) / names[i], ec);
    }
  }

  std::string stamp_;
  std::string name_;  // the file's, once it is made
  bool written_ = false;
  AppendingFile file_;
  AppendingFile copy_;  // replays/last.bgr where it cannot be a link
  bool failed_ = false;
};

// ---- The session: recording and playing back through the input tap ---------------------------

class Session final : public InputTap {
 public:
  // ---- the tap ----
  void ReadBegins(bool blocking) override {
    if (!playing_) return;
    // A seat the computer took over in the recorded match is the computer's from its read on.
    while (seatEvent_ < seatEvents_.size() && seatEvents_[seatEvent_]->at <= reads_) {
      const ReplayEvent& e = *seatEvents_[seatEvent_++];
      SeatTable[e.seat] = static_cast<SeatKind>(e.level);
    }
    if (OutOfEvents() && !replay_.complete) return EndOfFile();
    const bool empty = WaitingKeystrokes().empty();
    bool entered = false;
    while (key_ < keys_.size() && KeyStamp() <= reads_) {
      if (KeyStamp() < reads_ || !InsertKeystroke(keys_[key_]->key)) return Diverged();
      if (++keyRepeat_ == keys_[key_]->count) {
        ++key_;
        keyRepeat_ = 0;
      }
      entered = true;
    }
    // On the screen, a key the player had to wait for is shown for a moment.
    if (mode_ == PlaybackMode::Watch && blocking && empty && entered) {
      Host& host = CurrentHost();
      host.SleepUntil(host.Now() + 150);
    }
  }
  void ReadWaits() override {
    if (!playing_) return;
    if (OutOfEvents() && !replay_.complete) return EndOfFile();
    Diverged();
  }
  void ReadEnds() override { ++reads_; }
  bool OutsideKeysHeld() override { return playing_; }
  void ControlKey(Keystroke key) override {
    if (mode_ != PlaybackMode::Watch || !host_ || key.extended) return;
    if (key.code == ' ') host_->NextSpeed();
    if (key.code == 'p' || key.code == 'P') host_->TogglePause();
    if (key.code == KeyEsc) Finish(0, "", false);
  }
  void KeyEntered(Keystroke key) override {
    if (!recordingMatch_) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Key;
    e.key = key;
    Record(e);
  }
  std::uint32_t SeedClock(std::uint32_t now) override {
    std::uint32_t value = now;
    if (playing_) {
      if (seed_ >= seeds_.size() && OutOfEvents() && !replay_.complete) EndOfFile();
    }
    if (playing_) {
      if (seed_ >= seeds_.size() || seeds_[seed_]->at != reads_) Diverged();
      value = seeds_[seed_++]->seed;
    }
    if (recordingMatch_) {
      // A round begins (its land is made): what the rounds before it hold goes on disk.
      if (CurrentRound != syncedRound_) {
        syncedRound_ = CurrentRound;
        Flush(true);
      }
      ReplayEvent e;
      e.kind = ReplayEvent::Seed;
      e.seed = value;
      Record(e);
    }
    return value;
  }

  // ---- the match ----
  void MatchBegins() {
    reads_ = 0;
    shotRound_ = 0;
    shotInRound_ = 0;
    shots_ = 0;
    setupDone_ = false;
    if (playing_) {
      ClearKeyboard();
      matchStarted_ = true;
      // The seats as they were when the recorded setup opened; its Tab keys go on from there.
      for (int n = 1; n <= MaxPlayers; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const int level = i < replay_.seats.size() ? replay_.seats[i].setupLevel : 0;
        SeatTable[n] = static_cast<SeatKind>(level);
        if (level != 0) SeatsShown = true;
      }
    }
    for (int n = 1; n <= MaxPlayers; ++n) setupLevels_[n] = static_cast<int>(SeatTable[n]);
    if (!recordingOn_ || (playing_ && mode_ != PlaybackMode::Resume)) return;
    recordingMatch_ = true;
    header_ = Replay{};
    header_.game = GameVersionText();
    header_.started = LocalTime(' ', ':');
    std::string stamp = LocalTime('_', '-');
    // A match taken up again is the same match: its new file keeps the start time, and so starts
    // with the very lines of the part played before.
    if (playing_ && replay_.started.size() == stamp.size()) {
      header_.started = replay_.started;
      stamp = replay_.started;
      std::replace(stamp.begin(), stamp.end(), ' ', '_');
      std::replace(stamp.begin(), stamp.end(), ':', '-');
    }
    header_.width = GetMaxX() + 1;
    header_.height = GetMaxY() + 1;
    CaptureSettings(header_.settings);
    lines_ = ReplayLines{};
    headerWritten_ = false;
    syncedRound_ = -1;
    recordedRound_ = recordedShot_ = writtenRound_ = writtenShot_ = 0;
    writer_.Begin(stamp);
    // Keys typed ahead in the menu are the match's first keys.
    for (const Keystroke& k : WaitingKeystrokes()) KeyEntered(k);
  }

  void SetupConfirmed() {
    setupDone_ = true;
    std::vector<ReplaySeat> seats;
    const int players = std::clamp<int>(Players, 0, MaxPlayers);
    for (int i = 1; i <= players; ++i) {
      ReplaySeat seat;
      seat.level = LevelOfRecord(i);
      seat.setupLevel = setupLevels_[i];
      seat.name = std::string(PlayerTable[i].Name.view());
      seats.push_back(seat);
    }
    if (playing_) {
      bool same = seats.size() == replay_.seats.size();
      for (std::size_t i = 0; same && i < seats.size(); ++i) {
        same = seats[i].name == replay_.seats[i].name && seats[i].level == replay_.seats[i].level;
      }
      if (!same) Diverged();
    }
    if (recordingMatch_) {
      header_.seats = seats;
      lines_.SetHeader(ReplayHeaderText(header_));
    }
  }

  void ShotEnds() {
    if (CurrentRound != shotRound_) {
      shotRound_ = CurrentRound;
      shotInRound_ = 0;
    }
    ++shotInRound_;
    ++shots_;
    ReplayEvent e;
    e.kind = ReplayEvent::Check;
    e.round = shotRound_;
    e.shot = shotInRound_;
    e.hash = playing_ || recordingMatch_ || observer_ ? BattlefieldChecksum() : 0;
    if (playing_) {
      if (check_ >= checks_.size()) Diverged();
      const ReplayEvent& want = *checks_[check_];
      if (want.at != reads_ || want.round != e.round || want.shot != e.shot ||
          want.hash != (e.hash & want.hashMask)) {
        Diverged();
      }
      ++check_;
      matchedRound_ = e.round;
      matchedShot_ = e.shot;
    }
    if (recordingMatch_) {
      Record(e);
      Flush(false);
    }
    ++runShots_;
    if (observer_) observer_(runShots_, e.hash);
  }

  void MatchEnds() {
    const int rounds = std::clamp<int>(std::min<int>(CurrentRound, Rounds), 0, 32767);
    // Every event played and the end line cut off: the file ends here.
    if (playing_ && !end_ && OutOfEvents()) EndOfFile();
    if (playing_) {
      bool same = end_ && OutOfEvents() && end_->at == reads_ && end_->rounds == rounds &&
                  end_->shots == shots_;
      if (!setupDone_) same = false;
      if (!same) Diverged();
      playing_ = false;
      finished_ = true;
    }
    if (recordingMatch_) {
      if (setupDone_) {
        ReplayEvent e;
        e.kind = ReplayEvent::End;
        e.rounds = rounds;
        e.shots = shots_;
        Record(e);
        Flush(true);
      }
      recordingMatch_ = false;
    }
  }

  // ---- playback ----
  void Play(Replay replay, std::string file, PlaybackMode mode) {
    replay_ = std::move(replay);
    // A match taken up again goes on from its last whole shot: keys typed after it (the next
    // player's aiming) are typed again by the players.
    if (mode == PlaybackMode::Resume && !replay_.complete) {
      auto& events = replay_.events;
      const auto last = std::find_if(events.rbegin(), events.rend(), [](const ReplayEvent& e) {
        return e.kind == ReplayEvent::Check;
      });
      if (last != events.rend()) events.erase(last.base(), events.end());
    }
    file_ = std::move(file);
    mode_ = mode;
    keys_.clear();
    seeds_.clear();
    checks_.clear();
    seatEvents_.clear();
    end_ = nullptr;
    for (const ReplayEvent& e : replay_.events) {
      switch (e.kind) {
        case ReplayEvent::Key: keys_.push_back(&e); break;
        case ReplayEvent::Seed: seeds_.push_back(&e); break;
        case ReplayEvent::Check: checks_.push_back(&e); break;
        case ReplayEvent::End: end_ = &e; break;
        case ReplayEvent::Seat: seatEvents_.push_back(&e); break;
      }
    }
    key_ = seed_ = check_ = seatEvent_ = 0;
    keyRepeat_ = 0;
    matchStarted_ = finished_ = false;
    matchedRound_ = matchedShot_ = 0;
    playing_ = true;
    auto host = std::make_unique<PlaybackHost>(
        TakeHost(), mode == PlaybackMode::Watch ? PlaybackHost::Watch : PlaybackHost::Fast);
    host_ = host.get();
    SetHost(std::move(host));
  }
  bool Playing() const { return playing_; }

  [[noreturn]] void FinishPlayback() {
    if (!finished_) Diverged();
    Finish(0, MatchesText(), false);
  }

  // ---- watched from the game's screens ----
  struct WatchEnded {};
  void Watch(Replay replay, std::string file, void (*match)()) {
    const bool recording = recordingOn_;
    recordingOn_ = false;
    Play(std::move(replay), std::move(file), PlaybackMode::Watch);
    returnsHere_ = true;
    const std::function<void(int)> previous = CurrentEndHandler();
    // The replay's end comes back here; a window closed meanwhile (its panel's wait too) ends
    // the program.
    SetEndHandler([this, previous](int code) {
      if (!finishing_) {
        SetEndHandler(previous);
        EndProgram(code);
      }
      throw WatchEnded{};
    });
    try {
      match();
      FinishPlayback();
    } catch (const WatchEnded&) {
    }
    SetEndHandler(previous);
    returnsHere_ = finishing_ = false;
    playing_ = false;
    recordingOn_ = recording;
    std::unique_ptr<Host> wrapper = TakeHost();
    SetHost(host_->TakeInner());
    host_ = nullptr;
    ResetDelayClock();
  }

  void SetRecordingOn(bool on) { recordingOn_ = on; }
  void SeatTaken(int seat, int level) {
    if (!recordingMatch_) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Seat;
    e.seat = seat;
    e.level = level;
    Record(e);
  }
  void SetObserver(ShotObserver observer) { observer_ = observer; }
  static void SetStartTime(std::int64_t seconds) { startTime_ = seconds; }

 private:
  std::uint64_t KeyStamp() const {
    const ReplayEvent& e = *keys_[key_];
    return e.at + e.every * keyRepeat_;
  }

  bool OutOfEvents() const {
    return key_ >= keys_.size() && seed_ >= seeds_.size() && check_ >= checks_.size();
  }

  std::string MatchesText() const {
    const int rounds = std::clamp<int>(std::min<int>(CurrentRound, Rounds), 0, 32767);
    return "replay matches: " + std::to_string(rounds) + (rounds == 1 ? " round, " : " rounds, ") +
           std::to_string(shots_) + (shots_ == 1 ? " shot" : " shots");
  }

  // The file was cut off after its last shot (the program was killed, say): it is not a whole
  // match, and a check says so.
  void EndOfFile() {
    if (mode_ != PlaybackMode::Resume) CutOff();
    // The players take over at this turn; the recording goes on from here.
    playing_ = false;
    host_->GoLive();
    ResetDelayClock();
  }

  [[noreturn]] void CutOff() {
    std::string text =
        "replay cut off " + (matchedShot_ == 0 ? std::string("before its first shot")
                                               : "after shot " + std::to_string(matchedShot_) +
                                                     " of round " + std::to_string(matchedRound_));
    if (replay_.torn) text += " (its last line is torn)";
    Finish(mode_ == PlaybackMode::Check ? 1 : 0, text, mode_ == PlaybackMode::Check);
  }

  [[noreturn]] void Diverged() {
    // Past the last checksum of a file without its end, what is missing is the cut's doing:
    // nothing there can be checked.
    if (!replay_.complete && check_ >= checks_.size() && mode_ != PlaybackMode::Resume) CutOff();
    std::string where = matchedShot_ == 0 ? std::string("before its first shot")
                                          : "after shot " + std::to_string(matchedShot_) +
                                                " of round " + std::to_string(matchedRound_);
    Finish(1, "replay differs from the recorded match " + where, true);
  }

  [[noreturn]] void Finish(int code, const std::string& message, bool error) {
    playing_ = false;
    FlushConsole();
    if (!message.empty()) {
      std::FILE* out = error ? stderr : stdout;
      std::fprintf(out, "%s\n", message.c_str());
      std::fflush(out);
    }
    if (GraphicsActive()) {
      NoSound();
      // A match watched in a window says how it ended there too, until a key: a person who
      // started it without a terminal reads it nowhere else.
      if (mode_ == PlaybackMode::Watch && !message.empty()) {
        host_->GoLive();
        ShowMessageUntilKey(message);
      }
      if (!returnsHere_) CloseGraph();
    }
    finishing_ = true;
    EndProgram(code);
  }

  void Record(ReplayEvent e) {
    e.at = reads_;
    if (e.kind == ReplayEvent::Check) {
      recordedRound_ = e.round;
      recordedShot_ = e.shot;
    }
    lines_.Add(e);
  }

  // The lines closed since the last time (the header before the first), on disk with `sync`.
  void Flush(bool sync) {
    std::string name, reason;
    std::string lines = lines_.TakeLines();
    if (!lines.empty() && !headerWritten_) lines.insert(0, ReplayHeaderText(header_));
    if (writer_.Append(lines, sync, name, reason)) {
      headerWritten_ = headerWritten_ || !lines.empty();
      writtenRound_ = recordedRound_;
      writtenShot_ = recordedShot_;
      return;
    }
    // Said once: the file ends at the last shot that could be written.
    const std::string upTo = writtenShot_ == 0 ? std::string("no shot")
                                               : "up to shot " + std::to_string(writtenShot_) +
                                                     " of round " + std::to_string(writtenRound_);
    std::fprintf(stderr, "I/O error: %s: %s; the recording stops (it holds %s)\n", name.c_str(),
                 reason.c_str(), upTo.c_str());
    std::fflush(stderr);
    ShowNotice("Recording stopped: " + reason);
  }

  // A line at the top of the battlefield for a moment, and the picture under it put back exactly
  // (the ground's pixels are the game's state).
  static void ShowNotice(const std::string& text) {
    if (!GraphicsActive()) return;
    const int x2 = GetMaxX(), y1 = 20, y2 = 36;
    std::vector<std::uint8_t> saved(ImageSize(0, y1, x2, y2));
    GetImage(0, y1, x2, y2, saved.data());
    const int colour = GetColor();
    SetFillStyle(SolidFill, 0);
    Bar(0, y1, x2, y2);
    SetColor(215);
    OutTextXY((x2 - static_cast<int>(text.size()) * 8) / 2, y1 + 4, text);
    SetColor(colour);
    // A window holds it for a moment; a headless run's clock is the match's (the seeds), which
    // a recording that cannot be written must not move.
    Host& host = CurrentHost();
    host.Poll();
    if (!host.Headless()) {
      host.SleepUntil(host.Now() + NoticeMs);
      ResetDelayClock();
    }
    PutImage(0, y1, saved.data(), NormalPut);
    host.Poll();
  }
  static constexpr std::uint32_t NoticeMs = 2500;

  static std::string LocalTime(char between, char inTime) {
    const std::time_t now = startTime_ ? static_cast<std::time_t>(startTime_) : std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    // A space and ':' give the header's form; '_' and '-' give a file name without spaces or
    // colons, in the pattern ReplayName checks.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d%c%02d%c%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, between, t.tm_hour, inTime, t.tm_min, inTime, t.tm_sec);
    return buf;
  }

  ShotObserver observer_ = nullptr;
  int runShots_ = 0;
  static inline std::int64_t startTime_ = 0;
  std::uint64_t reads_ = 0;
  int setupLevels_[MaxPlayers + 1] = {};  // by player number, when the setup opened
  int shotRound_ = 0, shotInRound_ = 0, shots_ = 0;
  bool setupDone_ = false;

  // recording
  bool recordingOn_ = false;
  bool recordingMatch_ = false;
  Replay header_;
  ReplayLines lines_;  // the events, made into lines
  bool headerWritten_ = false;
  int syncedRound_ = -1;                      // the round whose start was put on disk
  int recordedRound_ = 0, recordedShot_ = 0;  // the last shot recorded, and written to the file
  int writtenRound_ = 0, writtenShot_ = 0;
  ReplayWriter writer_;

  // playback
  bool playing_ = false;
  bool matchStarted_ = false;
  bool finished_ = false;
  PlaybackMode mode_ = PlaybackMode::Check;
  Replay replay_;
  std::string file_;
  std::vector<const ReplayEvent*> keys_, seeds_, checks_, seatEvents_;
  const ReplayEvent* end_ = nullptr;
  std::size_t key_ = 0, seed_ = 0, check_ = 0, seatEvent_ = 0;
  std::uint32_t keyRepeat_ = 0;  // presses of the row keys_[key_] already given
  int matchedRound_ = 0, matchedShot_ = 0;
  PlaybackHost* host_ = nullptr;
  bool returnsHere_ = false;  // watched from the game's screens: the end goes back to them
  bool finishing_ = false;    // the replay's own end (not a closed window) is under way
};

// Made when the program asks for recording or a replay, and kept for the whole run like the
// game state; without it (the tests of single screens) the match's calls do nothing.
Session* session = nullptr;

Session& TheSession() {
  if (!session) {
    session = new Session;
    SetInputTap(session);
  }
  return *session;
}

}  // namespace

void ReplayMatchBegins() {
  if (session) session->MatchBegins();
}
void ReplaySetupConfirmed() {
  if (session) session->SetupConfirmed();
}
void ReplayShotEnds() {
  if (session) session->ShotEnds();
}
void ReplayMatchEnds() {
  if (session) session->MatchEnds();
}
void SetShotObserver(ShotObserver observer) { TheSession().SetObserver(observer); }
void SetReplayStartTime(std::int64_t seconds) { Session::SetStartTime(seconds); }
void ReplaySeatTaken(int seat, int level) { TheSession().SeatTaken(seat, level); }
void SetRecording(bool on) { TheSession().SetRecordingOn(on); }
void StartPlayback(Replay replay, std::string file, PlaybackMode mode) {
  TheSession().Play(std::move(replay), std::move(file), mode);
}
bool PlaybackRunning() { return session && session->Playing(); }
void FinishPlayback() { TheSession().FinishPlayback(); }
void WatchReplay(Replay replay, std::string file, void (*match)()) {
  TheSession().Watch(std::move(replay), std::move(file), match);
}
