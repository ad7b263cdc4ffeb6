// The typist of the computer seats: what the game waits for decides who types.
#include "computer/computer_seats.h"

#include <algorithm>
#include <vector>

#include "base/game_state.h"
#include "base/seats.h"
#include "between/shop_state.h"
#include "computer/aiming.h"
#include "computer/shopping.h"
#include "computer/stream.h"
#include "computer/turn_keys.h"
#include "screen/typist.h"

namespace {

// The turn already decided, kept between calls while its keys go out one by one. TurnKey compares
// serial and record with the running turn and calls ChooseShot only when either differs, so a turn
// is searched once; later calls reuse aim and wait for due.
struct TurnPlan {
  long serial = -1;
  int record = 0;
  TurnAim aim;
  std::uint32_t due = 0;
};

struct ShopPlan {
  long serial = -1;
  int record = 0;
  std::vector<int> rows;
  std::size_t next = 0;
  int phase = 0;  // 0 buying, 1 the pause to show it, 2 leaving, 3 answered
  bool pressedEsc = false;
  std::uint32_t due = 0;
};

struct ScreenPlan {
  long serial = -1;
  KeyMoment moment = KeyMoment::None;
  std::uint32_t due = 0;
};

TurnPlan turn;
ShopPlan shop;
ScreenPlan screen;
SeatMemory memory[MaxPlayers + 1];  // by player number
ComputerTurnReport report;
long decided = 0;
bool turnOpen = false;      // a computer's turn is under way
std::uint32_t longest = 0;  // game time of the longest computer turn, decision to the next turn

// The log of the match, bounded (a round of a hundred thousand turns is far past any the game
// lets go on).
constexpr std::size_t LogKept = 100000;
std::vector<ComputerShotLine> shotLog;
int openLine = -1;  // the line whose outcome the next turn shows
std::uint64_t bought[MaxPlayers + 1];

// Each player number's strength and armour as the last turn began.
struct Standing {
  Int power[MaxPlayers + 1] = {};
  Int armour[MaxPlayers + 1] = {};
};
Standing lastStanding;
long lastSeenSerial = -1;
int lastShooter = 0;  // player number of the one whose turn it was, 0 after a round's end

Standing StandingNow() {
  Standing s;
  for (int r = 1; r <= Players && r <= MaxPlayers; ++r) {
    const int n = PlayerNumberOfRecord(r);
    if (n == 0) continue;
    s.power[n] = std::max<Int>(PlayerTable[r].MaxPower, 0);
    s.armour[n] = PlayerTable[r].Armour;
  }
  return s;
}

// Seeds from what the match shows: the land, the wind, the tanks, the turn.
ComputerStream StreamFor(int record) {
  std::uint64_t h = 0x6A09E667F3BCC908ull;
  // Samples every seventh column of the land. The casts keep 16 bits, so a negative value goes in
  // without sign extension: a wind of -1 is mixed as 65535.
  for (int x = 0; x < MaxColumns; x += 7) h = MixSeed(h, static_cast<std::uint16_t>(LandHeight[x]));
  h = MixSeed(h, static_cast<std::uint16_t>(Wind));
  for (int t = 1; t <= Players && t <= MaxPlayers; ++t) {
    h = MixSeed(h, static_cast<std::uint16_t>(PlayerTable[t].X));
    h = MixSeed(h, static_cast<std::uint16_t>(PlayerTable[t].MaxPower));
  }
  h = MixSeed(h, static_cast<std::uint64_t>(TurnSerial));
  h = MixSeed(h, static_cast<std::uint64_t>(record));
  return ComputerStream(h);
}

// The turn that just ended, seen from the standing before and after it: who was hit by whom, and
// what the computer's shot did.
void TurnEnded(const Standing& now) {
  if (lastShooter == 0) return;
  int loss[MaxPlayers + 1] = {};
  for (int n = 1; n <= MaxPlayers; ++n) {
    loss[n] = std::max(
        0, (lastStanding.power[n] + lastStanding.armour[n]) - (now.power[n] + now.armour[n]));
  }
  SeatsSeeTurn(memory, lastShooter, loss, CurrentRound);
  if (openLine < 0) return;
  ComputerShotLine& line = shotLog[static_cast<std::size_t>(openLine)];
  openLine = -1;
  if (line.seat != lastShooter) return;
  if (line.target >= 1) memory[line.target].watched[line.seat] = true;
  line.seen = true;
  line.ownLoss = loss[line.seat];
  line.ownKilled = lastStanding.power[line.seat] > 0 && now.power[line.seat] <= 0;
  if (line.target >= 1) {
    line.targetLoss = loss[line.target];
    line.targetKilled = lastStanding.power[line.target] > 0 && now.power[line.target] <= 0;
  }
  for (int n = 1; n <= MaxPlayers; ++n) {
    if (n != line.seat) line.otherLoss = std::max(line.otherLoss, loss[n]);
  }
  if (line.weapon != 0) memory[line.seat].Outcome(line.targetLoss > 0);
}

// At every new turn (and at a round's end): what the last one did.
void Observe(std::uint32_t now) {
  if (TurnSerial == lastSeenSerial) return;
  lastSeenSerial = TurnSerial;
  if (turnOpen) {
    longest = std::max<std::uint32_t>(longest, now - report.startedMs);
    turnOpen = false;
  }
  const Standing standing = StandingNow();
  TurnEnded(standing);
  lastStanding = standing;
  lastShooter = PlayerNumberOfRecord(CurrentPlayer);
}

// The line of a turn just decided.
void LogTurn(int record, const ShotChoice& c) {
  if (shotLog.size() >= LogKept) return;
  ComputerShotLine line;
  line.round = CurrentRound;
  line.seat = PlayerNumberOfRecord(record);
  line.level = LevelOfRecord(record);
  line.target = c.aim.pass ? 0 : PlayerNumberOfRecord(c.target);
  const PlayerRecord& me = PlayerTable[record];
  line.weapon = c.aim.pass ? 0 : me.Inventory[c.aim.slot].Weapon;
  line.nth = line.target != 0 ? memory[line.seat].shotsAt[line.target] : 0;
  line.ownBefore = std::max<Int>(me.MaxPower, 0) + me.Armour;
  if (line.target != 0) {
    const PlayerRecord& t = PlayerTable[c.target];
    line.targetPower = t.MaxPower;
    line.targetArmour = t.Armour;
  }
  openLine = static_cast<int>(shotLog.size());
  shotLog.push_back(line);
}

std::uint32_t Pace(ComputerStream& s) { return FastShot ? 0 : 60 + s.Below(31); }

bool ComputerTurn() {
  const int r = CurrentPlayer;
  return r >= 1 && r <= Players && ComputerRecord(r) && PlayerTable[r].MaxPower > 0;
}

bool ComputerShopper() {
  return ShopPlayer >= 1 && ShopPlayer <= Players && ComputerRecord(ShopPlayer);
}

bool Holds() {
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn:
    case KeyMoment::Shot: return ComputerTurn();
    case KeyMoment::Banner:
    case KeyMoment::Statistics: return OnlyComputersPlay();
    case KeyMoment::Shop: return ComputerShopper();
    case KeyMoment::None:
    case KeyMoment::Naming:
    case KeyMoment::Pause:  // a person's
    case KeyMoment::Winner: return false;
  }
  return false;
}

TypistReply TypeOrWait(std::uint32_t now, std::uint32_t& due, Keystroke key, std::uint32_t after) {
  // The signed difference survives the wrap of the 32-bit clock: with due 5 and now 4294967290 it
  // is 11, still a wait. The next due counts from now, so a late call doesn't release a burst of
  // keys.
  if (static_cast<std::int32_t>(due - now) > 0) return {TypistReply::Hold, {}, due};
  due = now + after;
  return {TypistReply::Type, key, 0};
}

TypistReply TurnKey(std::uint32_t now) {
  const int r = CurrentPlayer;
  ComputerStream s = StreamFor(r);
  if (turn.serial != TurnSerial || turn.record != r) {
    const int number = PlayerNumberOfRecord(r);
    const ShotChoice c = ChooseShot(r, LevelOfRecord(r), memory[number], s);
    LogTurn(r, c);
    turn.serial = TurnSerial;
    turn.record = r;
    turn.aim = c.aim;
    turn.due = now + (FastShot ? 0 : 350 + s.Below(250));
    report = {r, c.target, c.tried, now};
    ++decided;
    turnOpen = true;
  }
  const std::vector<Keystroke> keys = TurnKeys(PlayerTable[r], turn.aim);
  // The pace of each key drawn afresh; the stream is the turn's, stepped by the keys left.
  for (std::size_t i = 0; i < keys.size(); ++i) s.Next();
  return TypeOrWait(now, turn.due, keys.front(), Pace(s));
}

TypistReply ShopKey(std::uint32_t now) {
  const int r = ShopPlayer;
  ComputerStream s = StreamFor(r + 16);
  if (shop.serial != TurnSerial || shop.record != r || shop.phase == 3) {
    const bool again = shop.serial == TurnSerial && shop.record == r;
    shop = ShopPlan{};
    shop.serial = TurnSerial;
    shop.record = r;
    if (!again) {
      shop.rows = ShoppingList(r, LevelOfRecord(r), CurrentRound >= Rounds);
      const int n = PlayerNumberOfRecord(r);
      for (int row : shop.rows) {
        const CatalogueEntry& e = ShopCatalogue[row];
        if (e.Kind == KindWeapon && n >= 1 && e.Index >= 1 && e.Index < 64) {
          bought[n] |= std::uint64_t{1} << e.Index;
        }
      }
    }
    shop.due = now + (FastShot ? 0 : 400);
  }
  if (shop.phase == 0) {
    if (shop.next < shop.rows.size()) {
      const int row = shop.rows[shop.next];
      if (!ShopState.SaleActive) return TypeOrWait(now, shop.due, {ScanLeft, true}, Pace(s));
      const std::vector<Keystroke> keys = SaleCursorKeys(ShopState.SaleCursor, row);
      if (!keys.empty()) return TypeOrWait(now, shop.due, keys.front(), Pace(s));
      TypistReply reply = TypeOrWait(now, shop.due, {KeyEnter, false}, Pace(s));
      if (reply.kind == TypistReply::Type) ++shop.next;
      return reply;
    }
    shop.phase = 1;
    // What it bought stays on the screen for a moment.
    if (!shop.rows.empty() && !FastShot) shop.due = now + 1500;
  }
  // The last of the seats, when only computers play, closes the shop: Esc, then "y".
  const bool closes = OnlyComputersPlay() && r == Players;
  if (shop.phase == 1) {
    TypistReply reply = TypeOrWait(now, shop.due, {closes ? KeyEsc : KeySpace, false}, Pace(s));
    if (reply.kind == TypistReply::Type) shop.phase = closes ? 2 : 3;
    return reply;
  }
  if (shop.phase == 2) {
    TypistReply reply = TypeOrWait(now, shop.due, {'y', false}, Pace(s));
    if (reply.kind == TypistReply::Type) shop.phase = 3;
    return reply;
  }
  return {TypistReply::Hold, {}, 0};
}

TypistReply ScreenKey(std::uint32_t now, Keystroke key, std::uint32_t wait) {
  // A new turn serial or a different screen starts a fresh wait. If the screen stays, the key is
  // repeated: a banner first seen at 10000 gets Enter from 11000 and again from 16000, 5000 after
  // the last one. FastShot drops the first wait but not the repeat.
  if (screen.serial != TurnSerial || screen.moment != CurrentKeyMoment) {
    screen.serial = TurnSerial;
    screen.moment = CurrentKeyMoment;
    screen.due = now + (FastShot ? 0 : wait);
  }
  return TypeOrWait(now, screen.due, key, 5000);
}

TypistReply Ask(std::uint32_t now, bool) {
  if (CurrentKeyMoment == KeyMoment::Turn || CurrentKeyMoment == KeyMoment::Shot) Observe(now);
  if (CurrentKeyMoment == KeyMoment::Statistics && lastShooter != 0) {
    Observe(now);
    lastShooter = 0;  // the next round's first turn follows no shot
  }
  if (!Holds()) return {};
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn: return TurnKey(now);
    case KeyMoment::Shot: return {TypistReply::Hold, {}, 0};
    case KeyMoment::Banner: return ScreenKey(now, {KeyEnter, false}, 1000);
    case KeyMoment::Statistics: return ScreenKey(now, {KeyEsc, false}, 2500);
    case KeyMoment::Shop: return ShopKey(now);
    case KeyMoment::None:
    case KeyMoment::Naming:
    case KeyMoment::Pause:
    case KeyMoment::Winner: break;
  }
  return {};
}

}  // namespace

void InstallComputerSeats() {
  Typist t;
  t.ask = Ask;
  t.holdsKeyboard = Holds;
  t.admit = [](Keystroke k) { return !k.extended && k.code == KeyEsc; };
  SetTypist(std::move(t));
}

void ComputerSeatsMatchBegins() {
  turn = TurnPlan{};
  shop = ShopPlan{};
  screen = ScreenPlan{};
  for (SeatMemory& m : memory) m = SeatMemory{};
  for (std::uint64_t& b : bought) b = 0;
  lastStanding = Standing{};
  lastSeenSerial = -1;
  lastShooter = 0;
  shotLog.clear();
  openLine = -1;
}

const std::vector<ComputerShotLine>& ComputerShotLog() { return shotLog; }
std::uint64_t WeaponsBoughtBy(int seat) {
  return seat >= 1 && seat <= MaxPlayers ? bought[seat] : 0;
}

const ComputerTurnReport& LastComputerTurn() { return report; }
long ComputerTurnsDecided() { return decided; }
std::uint32_t LongestComputerTurnMs() { return longest; }
