#pragma once
// The winner and the three awards over fireworks, after the last round.
#include <string>

#include "base/game_state.h"

void ShowWinnerScreen();

// Awards in screen order: 0 the winner (rank points), 1 damage, 2 frags, 3 hit percentage.
constexpr int AwardCount = 4;

struct AwardResult {
  Int Winner[MaxPlayers + 1];  // player numbers 1 ... Count, in player order
  Int Count;
  Real Best;
};

// Every player whose value for the award equals the best one, in player order.
void FindAwardWinners(int award, AwardResult& result);
// The line under an award's title, the best value rounded half to even.
std::string AwardValueLine(int award, Real best);
