/*
 * Records a match while it is played and plays a recorded one back, both by standing between the
 * game and its input. Session is the input tap: it counts finished keyboard reads, and that count
 * stamps the events. When recording, keys, seeds and seat changes gather as text, and ReplayWriter
 * puts them on disk after each shot. In playback the same events are fed in when the count reaches
 * their stamp, each shot's checksum is compared, and PlaybackHost supplies the time. The functions
 * at the end follow the match in order: it begins, the setup is confirmed, shots end, it ends.
 */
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
#include <memory>

#include "base/keys.h"
#include "replay/checksum.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/input_tap.h"
#include "screen/sound.h"
#include "screen/system.h"
#include "screen/timer.h"
#include "base/game_state.h"
#include "base/seats.h"

namespace {

// ---- The pace of a replay: a host around the real one ----------------------------------------

class PlaybackHost final : public Host {
 public:
  enum Mode { Fast, Watch, Live };

  PlaybackHost(std::unique_ptr<Host> inner, Mode mode)
      : inner_(std::move(inner)), mode_(mode), clock_(inner_->Now()) {
    // The bases are still 0 and the speed 1, so in Watch mode this sets both to the real time.
    Rebase();
  }

  void GoLive() { mode_ = Live; }
  int Speed() const { return speed_; }
  void NextSpeed() {
    // Must come before the new speed: time already passed since the old base would otherwise be
    // multiplied by it and the game clock would jump. Speeds go 1, 2, 4, 8 and back to 1.
    Rebase();
    speed_ = speed_ >= 8 ? 1 : speed_ * 2;
  }
  void TogglePause() { paused_ = !paused_; }

  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }

  void Poll() override {
    if (mode_ == Fast) return;
    inner_->Poll();
    HoldWhilePaused();
  }
  void WaitEvent(std::uint32_t until) override {
    if (mode_ == Fast) {
      if (until != UINT32_MAX) SleepUntil(until);
      return;
    }
    if (mode_ == Live) return inner_->WaitEvent(until);
    inner_->WaitEvent(until == UINT32_MAX ? until : RealOf(until));
    HoldWhilePaused();
  }
  std::uint32_t Now() override {
    if (mode_ == Live) return inner_->Now();
    if (mode_ == Fast) return clock_;
    // Game time since the base runs speed_ times as fast: 50 real ms at speed 4 are 200. The
    // unsigned subtraction stays right when the millisecond counter wraps.
    return vBase_ + (inner_->Now() - rBase_) * static_cast<std::uint32_t>(speed_);
  }
  void SleepUntil(std::uint32_t ms) override {
    if (mode_ == Live) return inner_->SleepUntil(ms);
    if (mode_ == Fast) {
      // The signed difference keeps the order right across a wrap of the counter, and a moment
      // already past does not turn the clock back.
      if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
      return;
    }
    HoldWhilePaused();
    inner_->SleepUntil(RealOf(ms));
  }
  void Tone(std::uint32_t atMs, int hz) override {
    if (mode_ == Live) return inner_->Tone(atMs, hz);
    if (mode_ == Watch) inner_->Tone(RealOf(atMs), hz);
  }
  bool Headless() const override { return inner_->Headless(); }

 private:
  // Makes this instant the new base without a jump; Now() has to run first because it reads the
  // old base.
  void Rebase() {
    const std::uint32_t v = Now();
    rBase_ = inner_->Now();
    vBase_ = v;
  }
  // The reverse of Now: with vBase_ 1000 and rBase_ 500 at speed 4, game time 1200 is real time
  // 550. The difference is signed so that a moment before the base does not land far in the
  // future.
  std::uint32_t RealOf(std::uint32_t v) const {
    const auto ahead = static_cast<std::int32_t>(v - vBase_);
    return rBase_ + static_cast<std::uint32_t>(ahead / speed_);
  }
  // The game stands still while paused; its time does not run on meanwhile.
  void HoldWhilePaused() {
    if (!paused_) return;
    // Taken before the wait, so the game resumes at the moment it stopped. The loop itself never
    // clears paused_; the key that does has to arrive during the inner wait.
    const std::uint32_t v = Now();
    while (paused_) inner_->WaitEvent(inner_->Now() + 100);
    rBase_ = inner_->Now();
    vBase_ = v;
  }

  std::unique_ptr<Host> inner_;
  Mode mode_;
  std::uint32_t clock_;  // Fast: a clock of its own that every wait moves on at once
  std::uint32_t vBase_ = 0, rBase_ = 0;
  int speed_ = 1;
  bool paused_ = false;
};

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

// write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// where it stopped. After false, part of the bytes may already be in the file.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writing never disturbs the game: the first failure ends this match's recording quietly.
class ReplayWriter {
 public:
  ~ReplayWriter() { Close(); }

  // Opens nothing yet: the file is made by the first Append, so a match abandoned before that
  // leaves no file. Also lifts the failure of the match before.
  void Begin(const std::string& stamp) {
    Close();
    stamp_ = stamp;
    failed_ = false;
  }

  void Append(const std::string& header, const std::string& bytes) {
    if (failed_) return;
    if (fd_ < 0 && !Open()) {
      failed_ = true;
      return;
    }
    std::string out = written_ ? bytes : header + bytes;
    if (!WriteAll(fd_, out) || ::fdatasync(fd_) != 0) {
      Fail();
      return;
    }
    if (copyFd_ >= 0 && (!WriteAll(copyFd_, out) || ::fdatasync(copyFd_) != 0)) {
      ::close(copyFd_);
      copyFd_ = -1;
    }
    written_ = true;
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    if (copyFd_ >= 0) ::close(copyFd_);
    fd_ = copyFd_ = -1;
    written_ = false;
  }

 private:
  void Fail() {
    Close();
    failed_ = true;
  }

  bool Open() {
    ::mkdir(ReplayFolder, 0755);
    std::string name;
    for (int n = 1; n <= 99 && fd_ < 0; ++n) {
      name = stamp_ + (n == 1 ? "" : "-" + std::to_string(n)) + ".bgr";
      const std::string path = std::string(ReplayFolder) + "/" + name;
      // O_EXCL makes the call fail when the name exists, so an earlier recording is never
      // overwritten; only then is the next suffix tried, up to "-99".
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
      if (fd_ < 0 && errno != EEXIST) return false;
    }
    if (fd_ < 0) return false;
    PointLastAt(name);
    Prune(name);
    return true;
  }

  // replays/last.bgr is a link to the newest file, or a copy of it where links cannot be made.
  void PointLastAt(const std::string& name) {
    const std::string folder = ReplayFolder;
    const std::string last = folder + "/last.bgr";
    const std::string fresh = folder + "/last.bgr.new";
    ::unlink(fresh.c_str());
    // The link is made under another name and renamed over last.bgr in one step, so there is no
    // moment without one. Its target is the bare file name, which is resolved inside the folder.
    if (::symlink(name.c_str(), fresh.c_str()) == 0 && ::rename(fresh.c_str(), last.c_str()) == 0) {
      return;
    }
    ::unlink(fresh.c_str());
    ::unlink(last.c_str());
    // Opened before the first Append writes, so the copy receives the header and the later blocks
    // too.
    copyFd_ = ::open(last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  }

  // Only the newest files are kept; files that are not replays of ours are left alone.
  static void Prune(const std::string& current) {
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
      if (e.name == current || !ReplayName(e.name, e.stamp, e.suffix)) continue;
      if (!item.is_regular_file(ec) || item.is_symlink(ec)) continue;
      entries.push_back(e);
    }
    if (entries.size() < static_cast<std::size_t>(ReplaysKept)) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      // The stamps have fixed width with the year first, so text order is time order; the newest
      // come first.
      return a.stamp != b.stamp ? a.stamp > b.stamp : a.suffix > b.suffix;
    });
    // The current file is not in the list, so one place fewer is left: with ReplaysKept at 3,
    // entries 0 and 1 stay and the rest go.
    for (std::size_t i = ReplaysKept - 1; i < entries.size(); ++i) {
      std::filesystem::remove(std::filesystem::path(ReplayFolder) / entries[i].name, ec);
    }
  }

  std::string stamp_;
  int fd_ = -1;
  int copyFd_ = -1;
  bool written_ = false;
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
    // Checked before any key is fed in, since a cut-off recording has no more input for this read.
    // In Resume mode EndOfFile returns and the player's own keys take over.
    if (OutOfEvents() && !replay_.complete) return EndOfFile();
    const bool empty = WaitingKeystrokes().empty();
    bool entered = false;
    while (key_ < keys_.size() && keys_[key_]->at <= reads_) {
      // Each read takes in the keys stamped with its own count, so an older stamp means the reads
      // went differently; a key that cannot be inserted counts as a difference too.
      if (keys_[key_]->at < reads_ || !InsertKeystroke(keys_[key_]->key)) return Diverged();
      ++key_;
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
    // The game wants a key and none is waiting. That is the expected end of a cut-off file, but a
    // difference in a complete one.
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
      // In Resume mode this returns with playing_ off, which is why playing_ is tested again
      // below; the live clock value is then used.
      if (seed_ >= seeds_.size() && OutOfEvents() && !replay_.complete) EndOfFile();
    }
    if (playing_) {
      if (seed_ >= seeds_.size() || seeds_[seed_]->at != reads_) Diverged();
      value = seeds_[seed_++]->seed;
    }
    if (recordingMatch_) {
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
      // Keys typed before a replay starts would mix with the recorded ones. Those typed ahead in
      // the recorded match are in the file with stamp 0.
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
    // Must follow the restoring above and precede the setup, where Tab changes the seats.
    for (int n = 1; n <= MaxPlayers; ++n) setupLevels_[n] = static_cast<int>(SeatTable[n]);
    // Check and Watch do not record again; Resume does, from the start, so its new file holds the
    // replayed part as well.
    if (!recordingOn_ || (playing_ && mode_ != PlaybackMode::Resume)) return;
    recordingMatch_ = true;
    header_ = Replay{};
    header_.game = VersionText();
    header_.started = LocalTime(' ', ':');
    header_.width = GetMaxX() + 1;
    header_.height = GetMaxY() + 1;
    CaptureSettings(header_.settings);
    pending_.clear();
    lastStamp_ = 0;
    run_ = 0;
    writer_.Begin(LocalTime('_', '-'));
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
    // The first Flush writes the header, so the seats have to be known before the first shot ends.
    if (recordingMatch_) header_.seats = seats;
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
      if (want.at != reads_ || want.round != e.round || want.shot != e.shot || want.hash != e.hash) {
        Diverged();
      }
      ++check_;
      // Remembered for the message of Diverged, which names the last shot that agreed.
      matchedRound_ = e.round;
      matchedShot_ = e.shot;
    }
    if (recordingMatch_) {
      Record(e);
      // Each shot reaches the disk at once, so a killed program loses only what came after its
      // last shot.
      Flush();
    }
    ++runShots_;
    if (observer_) observer_(runShots_, e.hash);
  }

  void MatchEnds() {
    const int rounds = std::clamp<int>(std::min<int>(CurrentRound, Rounds), 0, 32767);
    if (playing_) {
      bool same = end_ && OutOfEvents() && end_->at == reads_ && end_->rounds == rounds &&
                  end_->shots == shots_;
      if (!setupDone_) same = false;
      if (!same) Diverged();
      playing_ = false;
      finished_ = true;
    }
    if (recordingMatch_) {
      // Without a confirmed setup the header has no seats, and ParseReplay refuses zero players,
      // so no end is written.
      if (setupDone_) {
        ReplayEvent e;
        e.kind = ReplayEvent::End;
        e.rounds = rounds;
        e.shots = shots_;
        Record(e);
        Flush();
      }
      writer_.Close();
      recordingMatch_ = false;
    }
  }

  // ---- playback ----
  void Play(Replay replay, std::string file, PlaybackMode mode) {
    // The lists below point into replay_.events, so it must be in place first and must not change
    // during playback. One list per kind lets each have its own position.
    replay_ = std::move(replay);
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
  bool OutOfEvents() const {
    return key_ >= keys_.size() && seed_ >= seeds_.size() && check_ >= checks_.size();
  }

  std::string MatchesText() const {
    const int rounds = std::clamp<int>(std::min<int>(CurrentRound, Rounds), 0, 32767);
    return "replay matches: " + std::to_string(rounds) + (rounds == 1 ? " round, " : " rounds, ") +
           std::to_string(shots_) + (shots_ == 1 ? " shot" : " shots");
  }

  // The file was cut off after its last shot (the program was killed, say).
  void EndOfFile() {
    // Finish does not return, so the lines below run in Resume mode only.
    if (mode_ != PlaybackMode::Resume) Finish(0, MatchesText(), false);
    // The players take over at this turn; the recording goes on from here.
    playing_ = false;
    host_->GoLive();
    // The game's time jumps here from the fast clock to the real one, so delays must not be
    // measured from the old value.
    ResetDelayClock();
  }

  [[noreturn]] void Diverged() {
    std::string where = matchedShot_ == 0 ? std::string("before its first shot")
                                          : "after shot " + std::to_string(matchedShot_) +
                                                " of round " + std::to_string(matchedRound_);
    Finish(1, "replay differs from the recorded match " + where, true);
  }

  [[noreturn]] void Finish(int code, const std::string& message, bool error) {
    // Off first, so that tap calls made while closing down no longer count as playback. The
    // graphics close before the message is printed.
    playing_ = false;
    FlushConsole();
    if (GraphicsActive()) {
      NoSound();
      CloseGraph();
    }
    if (!message.empty()) {
      std::FILE* out = error ? stderr : stdout;
      std::fprintf(out, "%s\n", message.c_str());
      std::fflush(out);
    }
    EndProgram(code);
  }

  void Record(ReplayEvent e) {
    e.at = reads_;
    const std::uint64_t delta = e.at - lastStamp_;
    lastStamp_ = e.at;
    if (e.kind == ReplayEvent::Key) {
      const bool same = run_ > 0 && e.key.code == runKey_.code && e.key.extended == runKey_.extended;
      // A second press fixes the run's distance; later ones must match it. Presses at reads 10,
      // 13, 16 and 20 give "k 10 KEY", "k 3 KEY *2" and a new run starting with distance 4.
      if (same && (run_ == 1 || delta == runDelta_)) {
        runDelta_ = delta;
        ++run_;
        return;
      }
      EndRun();
      runKey_ = e.key;
      runFirst_ = delta;
      run_ = 1;
      return;
    }
    EndRun();
    // lastStamp_ already holds this event's stamp, so the previous one is worked back from delta.
    pending_ += ReplayEventLine(e, e.at - delta);
  }

  // A row of the same key: its first press with its own distance, the rest as one line.
  void EndRun() {
    if (run_ == 0) return;
    pending_ += ReplayKeyRunLine(runKey_, runFirst_, 1);
    if (run_ > 1) pending_ += ReplayKeyRunLine(runKey_, runDelta_, run_ - 1);
    run_ = 0;
  }

  void Flush() {
    // Keys still held back would otherwise be missing from this block.
    EndRun();
    writer_.Append(ReplayHeaderText(header_), pending_);
    pending_.clear();
  }

  static std::string VersionText() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Version));
    return buf;
  }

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
  std::string pending_;
  std::uint64_t lastStamp_ = 0;
  Keystroke runKey_;
  std::uint64_t runFirst_ = 0, runDelta_ = 0, run_ = 0;  // keys held back as one line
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
  int matchedRound_ = 0, matchedShot_ = 0;
  PlaybackHost* host_ = nullptr;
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
// Unlike the match calls above, this makes a session when there is none; recording is off in a new
// one, so nothing is recorded.
void ReplaySeatTaken(int seat, int level) { TheSession().SeatTaken(seat, level); }
void SetRecording(bool on) { TheSession().SetRecordingOn(on); }
// Call it before ReplayMatchBegins, which resets the read count and restores the recorded seats.
void StartPlayback(Replay replay, std::string file, PlaybackMode mode) {
  TheSession().Play(std::move(replay), std::move(file), mode);
}
bool PlaybackRunning() { return session && session->Playing(); }
void FinishPlayback() { TheSession().FinishPlayback(); }
