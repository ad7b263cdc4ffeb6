#pragma once
// The winner and the three awards over fireworks, after the last round.
void ShowWinnerScreen();
