#pragma once
// What every fuzz target shares: the headless platform, a program end that returns control to the
// target, console output kept in memory, and a scratch folder for readers that only take files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Thrown by the end handler: the reader decided to end the program (bad picture, I/O error).
struct FuzzProgramEnded {
  int code;
};

// Once per process: headless host, throwing end handler, console captured, current directory a
// fresh scratch folder (in /dev/shm when there is one, so files cost no disk).
void FuzzSetUp();

// Forgets the console output of the last run.
void FuzzResetConsole();

// Writes the bytes to a file of the scratch folder (plain name, no folder).
void FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Stops the run with a message when a property of the code under test does not hold.
[[noreturn]] void FuzzFail(std::string_view what);
