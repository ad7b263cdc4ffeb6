#pragma once
// A whole match: setup screen, rounds, shop, winner.
#include <functional>
#include <string_view>

void RunMatch();

// One character of the main loop, already read into LastKey: the cannon is taken off, the key
// does its work for the current player, the clamps put angle and power back into range, the
// cannon is drawn again and LastKey is forgotten.
void HandleMatchKey();

// The turns of the round under way, one key at a time, until fewer than two tanks are left (a
// round only computers are left in ends as a draw once nobody hits anybody: stand_off.h) or the
// match is over.
void PlayRound();

// The round end at the top of the main loop: statistics, then the shop and a new round, or the
// winner screen after the last round.
void FinishRound();

// The pieces a key reaches outside the match driver. They start as the real ones; a test may
// replace any of them to see what a key asks for. UseRealMatchCalls puts them all back.
struct MatchCalls {
  std::function<void(std::string_view)> drawStatusBar;
  std::function<void(int, int)> drawCannon;  // player, colour
  std::function<void(int, int)> drawMarker;  // player, colour
  std::function<void(int)> blinkMarker;
  std::function<void(int, int)> beep;  // Hz, ms
  std::function<void()> fireShot;
  std::function<void()> nextPlayer;
  std::function<void()> pauseMenu;
  std::function<void()> showWeaponList;
};
extern MatchCalls MatchDriverCalls;
void UseRealMatchCalls();
