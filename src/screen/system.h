#pragma once
// Ending the program, and the platform's report of an unexpected input or output failure.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The exit statuses: 0 for Quit and the help texts, ExitError for every error the game reports
// (a missing file, a bad list or settings file, a broken picture, a graphics start that fails,
// the platform's I/O errors), 2 for a key script that is refused and 3 when a headless run has
// used its key script up.
constexpr int ExitError = 1;

// Ends the program: flushes the console, closes the host, exits with the code.
[[noreturn]] void EndProgram(int code);
// "I/O error: " with the file name and the reason on standard error, then ExitError.
[[noreturn]] void IoError(std::string_view file, std::string_view reason);

// Tests install a handler that takes control instead of exiting (it must not return, it throws).
void SetEndHandler(std::function<void(int code)> handler);
std::function<void(int code)> CurrentEndHandler();

// Opens a data file for reading. It never waits: a FIFO, a device or a folder in a data file's
// place is refused ("not a regular file") rather than read. Null with the reason on failure.
std::FILE* OpenDataFile(std::string_view dosName, std::string& reason);
// The same for a file named as the host names it (a replay the player gives, say).
std::FILE* OpenRegularFile(const std::string& path, std::string& reason);

// Maps a DOS-style name ("Gfx\game.pal") to the host's file name ("Gfx/game.pal").
std::string HostPath(std::string_view dosName);
