#pragma once
// The settings file "brunok.cfg": seventeen key=value lines, read at start-up and written back
// whenever the options screen is confirmed.
#include <string>
#include <string_view>

#include "base/game_state.h"

// Reads "brunok.cfg" into the settings and writes "done."; a bad line (no key, or an integer that
// does not convert) makes it write "failed." and "Error reading file: tank.cfg" and end the
// program, but only after the whole file has been read. The Resolution line is used only while
// resolution is still 0, so a mode chosen on the command line wins.
void LoadSettings(Int& resolution);

// Writes all seventeen settings to "brunok.cfg" in their fixed order. The old file is replaced
// only once the new one is complete on disk; the file keeps its mode, and a link is written
// through to the file it leads to. A file the player may not write (or one without any write
// permission) is an I/O error, and the old file stays as it was.
void SaveSettings();

// The pieces, for the tests: the file's text as SaveSettings writes it, and the reading of a
// whole file's text into the settings (true when no line was bad).
std::string SettingsText();
bool ParseSettingsText(std::string_view text, Int& resolution);
