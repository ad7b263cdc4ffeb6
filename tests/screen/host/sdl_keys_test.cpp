/*
 * Feeds hand-made SDL events to MapSdlEvent and checks the action and the keys that come back.
 * Characters are expected from text events, while Enter, Escape, the arrows and their like are
 * expected from key-downs, so one press does not type twice. Window commands such as fullscreen,
 * overlay and quit give an action without keys. Small builders make the events, and four tables of
 * cases share a single test body.
 */
#include "screen/host/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The event starts zeroed and at most size - 1 bytes are copied, so the text stays terminated. The
// bytes are UTF-8, and a character may take several.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// The scancode is the key's place on the keyboard and sym its name. They are passed separately so
// that a case can make them disagree, as kp8_named_up does.
SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
               bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// SDL uses one event type for all window happenings. The kind sits in a smaller field, hence the
// cast.
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

struct Expected {
  // An int, so codes above 127, such as 134, compare as positive numbers.
  int code;
  // Tells apart keys with the same code: 72 is the letter H when false and the up arrow when true.
  bool extended;
};

struct Case {
  std::string name;
  SDL_Event event;
  KeyAction::Kind kind;
  // Empty for the cases whose kind is not Keys.
  std::vector<Expected> keys;
};

std::vector<Expected> Chars(std::vector<int> codes) {
  std::vector<Expected> keys;
  for (int c : codes) keys.push_back({c, false});
  return keys;
}

// One extended key, its PC scan code written as a character: 'H' is 72, the up arrow.
std::vector<Expected> Ext(char scan) { return {{scan, true}}; }

// The name goes into the test's name unchanged, so it may hold only letters, digits and
// underscores and must be unique within its table.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

class MapSdlEventTest : public ::testing::TestWithParam<Case> {};

TEST_P(MapSdlEventTest, GivesTheGameItsKeys) {
  const Case& c = GetParam();
  const KeyAction action = MapSdlEvent(c.event);
  EXPECT_EQ(action.kind, c.kind);
  // Must be an ASSERT: with fewer keys than expected, the loop below would read past the end of
  // action.keys.
  ASSERT_EQ(action.keys.size(), c.keys.size());
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    EXPECT_EQ(action.keys[i].code, c.keys[i].code) << "key " << i;
    EXPECT_EQ(action.keys[i].extended, c.keys[i].extended) << "key " << i;
  }
}

// Short names for the tables below. Quit is already the event builder above, so its action is
// called Ends.
const KeyAction::Kind Keys = KeyAction::Keys, None = KeyAction::None,
                      Toggle = KeyAction::ToggleFullscreen, Overlay = KeyAction::ToggleOverlay,
                      Ends = KeyAction::Quit;

// Multi-byte characters become one code each: C3 A5 is U+00E5 and must arrive as 134. Characters
// without a code are dropped while their neighbours stay, in order. Plain ASCII ends at 126, so
// 127 gives nothing. A lead byte with no continuation and a continuation with no lead are skipped
// too. The literal with the euro sign is split before the b because b is a hex digit and would
// otherwise be read as part of the \xAC escape.
INSTANTIATE_TEST_SUITE_P(
    Text, MapSdlEventTest,
    ::testing::Values(Case{"letter", Text("a"), Keys, Chars({'a'})},
                      Case{"capital_acts_like_a_letter", Text("H"), Keys, Chars({'H'})},
                      Case{"space", Text(" "), Keys, Chars({32})},
                      Case{"tilde_is_the_last_ascii", Text("~"), Keys, Chars({126})},
                      Case{"keypad_digit_with_num_lock", Text("8"), Keys, Chars({'8'})},
                      Case{"a_ring", Text("\xC3\xA5"), Keys, Chars({134})},
                      Case{"A_ring", Text("\xC3\x85"), Keys, Chars({143})},
                      Case{"ae", Text("\xC3\xA6"), Keys, Chars({145})},
                      Case{"AE", Text("\xC3\x86"), Keys, Chars({146})},
                      Case{"o_slash", Text("\xC3\xB8"), Keys, Chars({155})},
                      Case{"O_slash", Text("\xC3\x98"), Keys, Chars({157})},
                      Case{"euro_ignored", Text("\xE2\x82\xAC"), None, {}},
                      Case{"e_acute_ignored", Text("\xC3\xA9"), None, {}},
                      Case{"emoji_ignored", Text("\xF0\x9F\x98\x80"), None, {}},
                      Case{"delete_char_ignored", Text("\x7F"), None, {}},
                      Case{"several_characters_in_order",
                           Text("a\xC3\xA5\xE2\x82\xAC"
                                "b"),
                           Keys, Chars({'a', 134, 'b'})},
                      Case{"cut_sequence_ignored", Text("\xC3"), None, {}},
                      Case{"stray_continuation_skipped", Text("\xA5z"), Keys, Chars({'z'})}),
    CaseName);

// Keys that SDL sends no text for must be mapped here, with Shift or Num Lock making no difference
// to Enter and the arrows. A repeated key-down of an arrow gives its key again, so holding it
// keeps moving. Letters and space give None, since their text event already delivers them and a
// second key would double the character.
INSTANTIATE_TEST_SUITE_P(
    KeyDown, MapSdlEventTest,
    ::testing::Values(
        Case{"enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Keys, Chars({13})},
        Case{"keypad_enter", Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Keys, Chars({13})},
        Case{"shift_enter_still_enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT), Keys,
             Chars({13})},
        Case{"escape", Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Keys, Chars({27})},
        Case{"tab", Down(SDL_SCANCODE_TAB, SDLK_TAB), Keys, Chars({9})},
        Case{"backspace", Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Keys, Chars({8})},
        Case{"up", Down(SDL_SCANCODE_UP, SDLK_UP), Keys, Ext('H')},
        Case{"down", Down(SDL_SCANCODE_DOWN, SDLK_DOWN), Keys, Ext('P')},
        Case{"left", Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Keys, Ext('K')},
        Case{"right", Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Keys, Ext('M')},
        Case{"home", Down(SDL_SCANCODE_HOME, SDLK_HOME), Keys, Ext('G')},
        Case{"end", Down(SDL_SCANCODE_END, SDLK_END), Keys, Ext('O')},
        Case{"page_up", Down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), Keys, Ext('I')},
        Case{"page_down", Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), Keys, Ext('Q')},
        Case{"held_arrow_repeats", Down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true), Keys,
             Ext('K')},
        Case{"arrow_with_num_lock", Down(SDL_SCANCODE_UP, SDLK_UP, KMOD_NUM), Keys, Ext('H')},
        // A letter's key-down says nothing: the letter comes as text.
        Case{"letter_key_down_silent", Down(SDL_SCANCODE_A, SDLK_a), None, {}},
        Case{"space_key_down_silent", Down(SDL_SCANCODE_SPACE, SDLK_SPACE), None, {}},
        Case{"function_key_ignored", Down(SDL_SCANCODE_F1, SDLK_F1), None, {}}),
    CaseName);

// Without Num Lock the keypad acts as arrows, Home, End and paging, with the same extended codes
// as the separate keys. With it the key-down must stay silent, because the digit comes as text, as
// keypad_digit_with_num_lock shows above. The middle key has no direction and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Keypad, MapSdlEventTest,
    ::testing::Values(
        Case{"kp8_up", Down(SDL_SCANCODE_KP_8, SDLK_KP_8), Keys, Ext('H')},
        Case{"kp2_down", Down(SDL_SCANCODE_KP_2, SDLK_KP_2), Keys, Ext('P')},
        Case{"kp4_left", Down(SDL_SCANCODE_KP_4, SDLK_KP_4), Keys, Ext('K')},
        Case{"kp6_right", Down(SDL_SCANCODE_KP_6, SDLK_KP_6), Keys, Ext('M')},
        Case{"kp7_home", Down(SDL_SCANCODE_KP_7, SDLK_KP_7), Keys, Ext('G')},
        Case{"kp1_end", Down(SDL_SCANCODE_KP_1, SDLK_KP_1), Keys, Ext('O')},
        Case{"kp9_page_up", Down(SDL_SCANCODE_KP_9, SDLK_KP_9), Keys, Ext('I')},
        Case{"kp3_page_down", Down(SDL_SCANCODE_KP_3, SDLK_KP_3), Keys, Ext('Q')},
        // The system may name the key by its navigation layer; the key's place decides.
        Case{"kp8_named_up", Down(SDL_SCANCODE_KP_8, SDLK_UP), Keys, Ext('H')},
        Case{"kp5_nothing", Down(SDL_SCANCODE_KP_5, SDLK_KP_5), None, {}},
        Case{"kp8_num_lock_digit_is_text", Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), None, {}},
        Case{"kp3_num_lock_digit_is_text", Down(SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM), None, {}}),
    CaseName);

// Either Alt key turns Enter, on the main block or the keypad, into the fullscreen switch, and no
// Enter may reach the game with it. Modifiers have to be tested by their bits: Num Lock is often
// on, and F11 must still work then. Among the window events tried, closing ends the program and
// exposing does nothing. F3 shows that the function keys beside the overlay's switch stay unused.
INSTANTIATE_TEST_SUITE_P(
    Window, MapSdlEventTest,
    ::testing::Values(
        Case{"alt_enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Toggle, {}},
        Case{"right_alt_enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), Toggle, {}},
        Case{"alt_keypad_enter", Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT), Toggle, {}},
        Case{"f11", Down(SDL_SCANCODE_F11, SDLK_F11), Toggle, {}},
        Case{"f11_with_num_lock", Down(SDL_SCANCODE_F11, SDLK_F11, KMOD_NUM), Toggle, {}},
        // Holding the toggle must neither flicker the window nor reach the game.
        Case{"held_f11", Down(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, true), None, {}},
        Case{"held_alt_enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true), None, {}},
        // F2, the overlay's switch, is the window's too: no key of the game, so no replay or
        // other machine ever sees it.
        Case{"f2", Down(SDL_SCANCODE_F2, SDLK_F2), Overlay, {}},
        Case{"held_f2", Down(SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, true), None, {}},
        Case{"f3", Down(SDL_SCANCODE_F3, SDLK_F3), None, {}}, Case{"quit", Quit(), Ends, {}},
        Case{"window_close", Window(SDL_WINDOWEVENT_CLOSE), Ends, {}},
        Case{"window_exposed", Window(SDL_WINDOWEVENT_EXPOSED), None, {}}),
    CaseName);

// Starts from a press that would give Enter, so only the release can be the reason for None. If
// releases were mapped too, one stroke would count twice.
TEST(MapSdlEvent, KeyReleaseGivesNothing) {
  SDL_Event e = Down(SDL_SCANCODE_RETURN, SDLK_RETURN);
  // Both the type and the state are changed, as SDL sets both for a real release.
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  EXPECT_EQ(MapSdlEvent(e).kind, KeyAction::None);
}

}  // namespace
