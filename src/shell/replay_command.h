#pragma once
// The replay options of the command line:
//   brunok --replay FILE           plays a recorded match on the screen
//   brunok --replay FILE --check   plays it headless as fast as possible and says if it matches
//   brunok --resume                takes up the match of replays/last.bgr where it was cut off
// Without them every match is recorded (unless BRUNOK_NO_REPLAY=1).
#include <string>
#include <vector>

// Called first: takes the replay options (reading and checking the file; a bad one ends the
// program with one line and exit status 1) and returns the arguments left for the game.
std::vector<std::string> TakeReplayArguments(const std::vector<std::string>& args);
// Between the start-up and the main menu: plays the requested match, if any. --replay ends the
// program when the match is over; --resume goes on to the main menu.
void RunRequestedReplay();
// A recorded match watched from the game's screens (the replay list): played on the screen at
// the game's pace, with its verdict on a panel until a key; then the settings and the screen
// are as they were. A file that cannot be watched says why on the panel.
void WatchFromScreens(const std::string& file);
