#pragma once
// The program's entry and outermost loop: command line, banner, file check, loading, graphics,
// the main menu loop and the shut-down.
#include <string>
#include <vector>

// Only with exactly one argument: "-m1" ... "-m4" choose the resolution, the help switches print
// the help text, "--help" the usage and "--version" the version, and end the program.
void ParseCommandLine(const std::vector<std::string>& args);
void WriteHelpText();
void WriteUsage();
// Tests that every required file exists; on any missing, reports them all and ends the program.
void CheckRequiredFiles();
// The line for a graphics result code (nothing for success and unknown codes).
void ReportGraphResult(int code);

// The whole run, from the command line to the farewell.
[[noreturn]] void RunProgram(const std::vector<std::string>& args);
