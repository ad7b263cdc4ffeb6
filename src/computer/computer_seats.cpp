// The typist of the computer seats: what the game waits for decides who types.
#include "computer/computer_seats.h"

#include <algorithm>
#include <vector>

#include "between/shop_state.h"
#include "computer/aiming.h"
#include "computer/shopping.h"
#include "computer/stream.h"
#include "computer/turn_keys.h"
#include "screen/typist.h"
#include "base/game_state.h"
#include "base/seats.h"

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
Int lastStrength[MaxPlayers + 1];   // by player number, at the last turn seen
long lastSeenSerial = -1;
int lastShooter = 0;                // player number of the one whose turn ended
ComputerTurnReport report;
long decided = 0;
bool turnOpen = false;      // a computer's turn is under way
std::uint32_t longest = 0;  // game time of the longest computer turn, decision to the next turn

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

// Who hit whom: at every new turn, a tank that lost strength was hit by the one who shot last.
void Observe(std::uint32_t now) {
  if (TurnSerial == lastSeenSerial) return;
  lastSeenSerial = TurnSerial;
  if (turnOpen) {
    longest = std::max<std::uint32_t>(longest, now - report.startedMs);
    turnOpen = false;
  }
  for (int r = 1; r <= Players && r <= MaxPlayers; ++r) {
    const int n = PlayerNumberOf(r);
    if (n == 0) continue;
    const Int strength = static_cast<Int>(PlayerTable[r].MaxPower + PlayerTable[r].Armour);
    // Compares with the strength stored at the previous turn, so it must run before the store
    // below and before lastShooter moves on. A fall from 800 to 650 blames the last shooter;
    // damage to oneself blames nobody, nor does the first turn of a match, when lastShooter is 0.
    if (lastShooter != 0 && lastShooter != n && strength < lastStrength[n]) memory[n].hitMeLast = lastShooter;
    lastStrength[n] = strength;
  }
  lastShooter = PlayerNumberOf(CurrentPlayer);
}

std::uint32_t Pace(ComputerStream& s) { return FastShot ? 0 : 60 + s.Below(31); }

bool ComputerTurn() {
  const int r = CurrentPlayer;
  return r >= 1 && r <= Players && ComputerRecord(r) && PlayerTable[r].MaxPower > 0;
}

bool ComputerShopper() { return ShopPlayer >= 1 && ShopPlayer <= Players && ComputerRecord(ShopPlayer); }

// Serves both as the typist's holdsKeyboard and as the gate in Ask, so the keyboard is held under
// the same conditions under which a seat may answer.
bool Holds() {
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn:
    case KeyMoment::Shot: return ComputerTurn();
    case KeyMoment::Banner:
    case KeyMoment::Statistics: return OnlyComputersPlay();
    case KeyMoment::Shop: return ComputerShopper();
    case KeyMoment::None: return false;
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
    const int number = PlayerNumberOf(r);
    const ShotChoice c = ChooseShot(r, LevelOfRecord(r), memory[number], s);
    turn.serial = TurnSerial;
    turn.record = r;
    turn.aim = c.aim;
    turn.due = now + (FastShot ? 0 : 350 + s.Below(250));
    report = {r, c.target, c.tried, now};
    ++decided;
    turnOpen = true;
  }
  // The keys are worked out again on each call from the record as it stands, and just the first is
  // typed. Progress is therefore read from the game, not counted here; front() needs the list to
  // hold at least one key.
  const std::vector<Keystroke> keys = TurnKeys(PlayerTable[r], turn.aim);
  // The pace of each key drawn afresh; the stream is the turn's, stepped by the keys left.
  for (std::size_t i = 0; i < keys.size(); ++i) s.Next();
  return TypeOrWait(now, turn.due, keys.front(), Pace(s));
}

TypistReply ShopKey(std::uint32_t now) {
  const int r = ShopPlayer;
  ComputerStream s = StreamFor(r + 16);
  if (shop.serial != TurnSerial || shop.record != r || shop.phase == 3) {
    // Must be read before the plan is reset. When the shop asks the same seat again in the same
    // turn after it has answered, the new plan gets no rows, so it leaves without buying twice.
    const bool again = shop.serial == TurnSerial && shop.record == r;
    shop = ShopPlan{};
    shop.serial = TurnSerial;
    shop.record = r;
    if (!again) shop.rows = ShoppingList(r, LevelOfRecord(r), CurrentRound >= Rounds);
    shop.due = now + (FastShot ? 0 : 400);
  }
  if (shop.phase == 0) {
    if (shop.next < shop.rows.size()) {
      const int row = shop.rows[shop.next];
      if (!ShopState.SaleActive) return TypeOrWait(now, shop.due, {ScanLeft, true}, Pace(s));
      // Steers from the cursor's real position each time; no keys left means it stands on the row,
      // and Enter buys.
      const std::vector<Keystroke> keys = SaleCursorKeys(ShopState.SaleCursor, row);
      if (!keys.empty()) return TypeOrWait(now, shop.due, keys.front(), Pace(s));
      TypistReply reply = TypeOrWait(now, shop.due, {KeyEnter, false}, Pace(s));
      // Moves to the next row once Enter has really gone out; a Hold leaves the same row to be
      // tried again.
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
    // Space answers for this seat alone and ends its plan; Esc leads to phase 2, which still owes
    // the "y".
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
  // Comes before the Holds test so that people's turns are observed too; otherwise their hits
  // would never reach hitMeLast.
  if (CurrentKeyMoment == KeyMoment::Turn || CurrentKeyMoment == KeyMoment::Shot) Observe(now);
  // The statistics end the measurement here, so that time spent on this screen and in the shop
  // isn't added to the turn at the next Observe.
  if (CurrentKeyMoment == KeyMoment::Statistics && turnOpen) {
    longest = std::max<std::uint32_t>(longest, now - report.startedMs);
    turnOpen = false;
  }
  if (!Holds()) return {};
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn: return TurnKey(now);
    case KeyMoment::Shot: return {TypistReply::Hold, {}, 0};
    case KeyMoment::Banner: return ScreenKey(now, {KeyEnter, false}, 1000);
    case KeyMoment::Statistics: return ScreenKey(now, {KeyEsc, false}, 2500);
    case KeyMoment::Shop: return ShopKey(now);
    case KeyMoment::None: break;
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
  // Back to serial -1, so a turn numbered like one of the last match isn't taken for already
  // decided. The report, the decision count and the longest time carry on across matches.
  turn = TurnPlan{};
  shop = ShopPlan{};
  screen = ScreenPlan{};
  for (SeatMemory& m : memory) m = SeatMemory{};
  for (Int& s : lastStrength) s = 0;
  lastSeenSerial = -1;
  lastShooter = 0;
}

const ComputerTurnReport& LastComputerTurn() { return report; }
long ComputerTurnsDecided() { return decided; }
std::uint32_t LongestComputerTurnMs() { return longest; }
