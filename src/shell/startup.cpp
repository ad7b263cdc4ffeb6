/*
 * Takes the program from its command line to the farewell. RunProgram fixes the order: StartUp
 * reads the arguments, checks and loads the data files and opens the screen; a requested replay or
 * network match comes next, then the menu loop, then ShutDown. The steps share globals rather than
 * return values: Version, Resolution, GraphDriver and MenuChoice. A failed check ends the run on
 * the spot through EndProgram, so later steps can count on the files being present and the
 * graphics being open.
 */
#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "base/game_state.h"
#include "data/list_files.h"
#include "data/settings_file.h"
#include "match/game_setup.h"
#include "match/match_driver.h"
#include "options/options_screen.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/system.h"
#include "screen/timer.h"
#include "shell/main_menu.h"
#include "shell/net_command.h"
#include "shell/net_screen.h"
#include "shell/replay_command.h"
#include "shell/replay_screen.h"

namespace {

constexpr const char* Website = "https://brunok.example.org";
constexpr const char* ContactA = "help@example.org";
constexpr const char* ContactB = "brunok@example.org";

// Reads the global Version, so it gives the right text only after StartUp has set it. One decimal
// is printed: a Version of 2 reads "2.0".
std::string VersionText() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Version));
  return buf;
}

// A name added here becomes a condition for starting at all, since one missing file stops the
// program. The settings file is on the list too: it may be empty, but it must exist.
constexpr const char* RequiredFiles[] = {"svga256.bgi", "wep.etx",       "type.etx",     "item.etx",
                                         "brunok.cfg",  "Gfx\\game.pal", "Gfx\\menu.pal"};

void StartUp(const std::vector<std::string>& args) {
  // Comes before ParseCommandLine, because --version prints this number and ends the program from
  // inside that call.
  Version = GameVersion;
  GraphDriver = 0;
  ParseCommandLine(args);

  WriteLine("BRUNOK GORVEX v" + VersionText());
  WriteLine("Use -h for help.");
  WriteLine();

  WriteText("Detecting required files...");
  // Finishes the line left open above with "ok." or "failed.", and must run before the loaders.
  CheckRequiredFiles();

  WriteLine("Reading and decrypting:");
  WriteText("- weaponslist...");
  LoadWeaponList();
  WriteText("- typelist...");
  LoadTypeList();
  WriteText("- itemlist...");
  LoadItemList();

  // The file read is brunok.cfg; the line has always named it tank.cfg.
  WriteText("Loading tank.cfg...");
  // Resolution may already hold the choice of a -m switch, so this has to follow ParseCommandLine.
  // Whatever mode stands after the call is the one named and opened below.
  LoadSettings(Resolution);

  WriteText("Initializing graphics driver svga256.bgi at ");
  switch (Resolution) {
    case Mode640x480: WriteLine("640x480."); break;
    case Mode800x600: WriteLine("800x600."); break;
    case Mode1024x768: WriteLine("1024x768."); break;
    case Mode1280x1024: WriteLine("1280x1024."); break;
    default:
      // The switches only ever choose one of the four, so any other mode came from the
      // settings file (an empty file, or one without a Resolution line, leaves it 0).
      WriteLine("unknown mode " + std::to_string(Resolution) + " in brunok.cfg");
      EndProgram(ExitError);
  }
  GraphDriver = static_cast<Int>(InstallUserDriver("svga256", nullptr));
  // Working copies go to InitGraph, so the two globals keep their values whatever it does with its
  // arguments.
  int driver = GraphDriver, mode = Resolution;
  InitGraph(driver, mode, "");
  // In BGI, reading GraphResult also resets it, so the code is fetched once and kept for the tests
  // below.
  int result = GraphResult();
  ReportGraphResult(result);
  // A driver file of the player's own may leave out a mode that the line above has named.
  if (result == grInvalidMode) {
    WriteLine("Your graphics driver (svga256.bgi) has no mode " + std::to_string(Resolution) + ".");
  }
  // Going on to the menu without a screen helps nobody: a failed start ends here.
  if (result != grOk) EndProgram(ExitError);

  // The first menu opens with this entry as its current choice.
  MenuChoice = MenuStartGame;
  if (Fading) Delay(500);
}

// The menu is shown at least once, and again after each choice until MenuChoice is MenuQuit.
void MainLoop() {
  do {
    RunMainMenu(MenuChoice);
    SetColor(Colour::Light);
    switch (MenuChoice) {
      case MenuStartGame:
        RunMatch();
        // Both flags are looked at only after RunMatch has come back. They are independent tests,
        // so if both are set the network screen runs first and the replay screen after it.
        if (NetworkAsked) RunNetworkScreen();
        if (ReplaysAsked) RunReplayScreen();
        break;
      case MenuOptions: RunOptions(); break;
      case MenuAbout: ShowAbout(); break;
      // Quit lands here as well: nothing is done for it, and the loop condition below ends the
      // loop.
      default: break;
    }
  } while (MenuChoice != MenuQuit);
}

// The graphics screen is closed before the farewell is written, so the text goes out after
// graphics mode has ended. RunProgram is declared not to return and relies on this function for
// that.
[[noreturn]] void ShutDown() {
  FadeOut(1);
  CloseGraph();
  WriteLine("Thank you for playing Brunok Gorvex v" + VersionText());
  WriteLine(std::string("Official website: ") + Website);
  EndProgram(0);
}

}  // namespace

// The single argument is tested first as a resolution switch and then against the whole-word
// switches. One that matches nothing passes without a message and leaves Resolution as it was.
void ParseCommandLine(const std::vector<std::string>& args) {
  if (args.size() != 1) return;
  const std::string& a = args[0];
  // The length test comes first, so that a[2] is read only when there is a third character.
  if (a.size() >= 3 && a[0] == '-' && a[1] == 'm') {
    // Only this one character decides: "-m3" gives 1024x768, while "-m5" changes nothing.
    switch (a[2]) {
      case '1': Resolution = Mode640x480; break;
      case '2': Resolution = Mode800x600; break;
      case '3': Resolution = Mode1024x768; break;
      case '4': Resolution = Mode1280x1024; break;
      default: break;
    }
  }
  if (a == "-h" || a == "/h" || a == "-?" || a == "/?") {
    WriteHelpText();
    EndProgram(0);
  }
  // What a Linux player types first; both end before the banner, like the help text.
  if (a == "--help") {
    WriteUsage();
    EndProgram(0);
  }
  if (a == "--version") {
    WriteLine("Brunok Gorvex " + VersionText());
    EndProgram(0);
  }
}

// The text is kept by hand. The four modes named here must agree with the cases in
// ParseCommandLine, so a change to one needs a change to the other.
void WriteUsage() {
  WriteLine("Usage: brunok [-m1 | -m2 | -m3 | -m4]");
  WriteLine("       brunok --replay FILE [--check | --lines] | --resume");
  WriteLine("       brunok --host [PORT] [--name NAME] [--machines N] [--seats LIST]");
  WriteLine("       brunok --join HOST[:PORT] [--name NAME]");
  WriteLine("       brunok -h | --help | --version");
  WriteLine("Brunok Gorvex, turn-based tank artillery for two to eight players at one keyboard.");
  WriteLine();
  WriteLine("  -m1 ... -m4  play at 640x480, 800x600, 1024x768 or 1280x1024 this time");
  WriteLine("  -h           the game's own help text (also /h, -? and /?)");
  WriteLine("  --help       this text");
  WriteLine("  --version    the version");
  WriteLine("  --replay     play back a recorded match; with --check, check it headless;");
  WriteLine("               with --lines, print it one event a line");
  WriteLine("  --resume     take up the match in replays/last.bgr where it was cut off");
  WriteLine("  --host       host a match across machines (port 7315 unless given)");
  WriteLine("  --join       join a hosted match; see README for the lobby's switches");
  WriteLine("-m1 ... -m4 and -h count only alone: beside other arguments they have no effect.");
  WriteLine();
  WriteLine("Keys beyond the game's own: F2 on the battlefield shows or hides the names and");
  WriteLine("strength over the tanks, the wind as a number and the round; F11 or Alt+Enter");
  WriteLine("switches between window and full screen.");
  WriteLine();
  WriteLine("Environment:");
  WriteLine("  BRUNOK_VIDEO=headless  no window, no sound, a virtual clock (needs BRUNOK_KEYS)");
  WriteLine("  BRUNOK_KEYS=FILE       a key script, read in place of the keyboard");
  WriteLine("  BRUNOK_SEED=N          where the virtual clock of a headless run starts");
  WriteLine();
  WriteLine("Exit status: 0 after Quit or a help text, 1 on an error, 2 for a key script that");
  WriteLine("is refused, 3 when a headless run has used up its key script.");
  WriteLine("See brunok(6) for the keys and the files.");
}

void WriteHelpText() {
  const std::string contact = std::string(ContactA) + "  or  " + ContactB;
  // One mark for each character of an address, with six blanks between the runs to match the six
  // characters of "  or  ". The first address has 16 characters, so the second one and its
  // underline both start at column 22, counted from 0.
  const std::string underline = std::string(std::string_view(ContactA).size(), '\xEE') + "      " +
                                std::string(std::string_view(ContactB).size(), '\xEE');
  WriteLine("Having trouble with the graphics driver?");
  WriteLine("Try using another resolution:");
  WriteLine();
  WriteLine("use -m[1-4] to change resolution");
  WriteLine();
  WriteLine("1) 640x480");
  WriteLine("2) 800x600");
  WriteLine("3) 1024x768");
  WriteLine("4) 1280x1024");
  WriteLine();
  WriteLine("ex: Brunok.exe -m3");
  WriteLine();
  WriteLine("If you are having problems please take a look at readme.txt");
  WriteLine("If that does not help please e-mail:");
  WriteLine();
  WriteLine(contact);
  WriteLine(underline);
  WriteLine();
  WriteLine(std::string("Official website at: ") + Website);
  WriteLine();
}

void CheckRequiredFiles() {
  // The names are collected before anything is written, because the verdict has to finish the
  // caller's open line before the list can start. It also lets the player see every missing file
  // in one run.
  std::vector<const char*> missing;
  for (const char* f : RequiredFiles) {
    if (!FileExists(f)) missing.push_back(f);
  }
  if (missing.empty()) {
    WriteLine("ok.");
    return;
  }
  WriteLine("failed.");
  for (const char* f : missing) WriteLine(std::string("File not found: ") + f);
  WriteLine("Fatal error encountered.");
  EndProgram(ExitError);
}

// Covers only the codes -1 to -5. StartUp words the invalid mode itself, since that message needs
// the mode number, and ends the program on any failure, including codes that print nothing here.
void ReportGraphResult(int code) {
  switch (code) {
    case -1: WriteLine("Could not install graphics drivers."); break;
    case -2: WriteLine("Could not detect your graphics hardware."); break;
    case -3: WriteLine("Could not find the graphicsfile (svga256.bgi)."); break;
    case -4: WriteLine("Your graphics driver (svga256.bgi) is invalid."); break;
    case -5: WriteLine("There was not enough free memory to load the graphics driver."); break;
    default: break;
  }
}

void RunProgram(const std::vector<std::string>& args) {
  StartUp(args);
  RunRequestedReplay();
  StartRequestedNetMatch();
  MainLoop();
  ShutDown();
}
