/*
 * Turns one SDL event at a time into a KeyAction and keeps nothing between calls. MapSdlEvent
 * picks the path by event type: text input is decoded from UTF-8 and passed through CodePageChar,
 * a key press goes through a fixed order of tests, and a close request becomes Quit. Characters
 * come from the text path and control, navigation and window keys from the key path, so a key
 * answered by both would be typed twice.
 */
#include "screen/host/sdl_keys.h"

#include <string_view>

namespace {

KeyAction Single(std::uint8_t code, bool extended) {
  KeyAction action;
  action.kind = KeyAction::Keys;
  action.keys.push_back({code, extended});
  return action;
}

KeyAction Kind(KeyAction::Kind kind) {
  KeyAction action;
  action.kind = kind;
  return action;
}

// Decodes the next UTF-8 sequence; a broken one yields U+FFFD and moves on one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07u;
  } else {
    ++at;
    return 0xFFFD;
  }
  // The last byte of the sequence sits at at + extra and must lie inside the text: E2 82 alone at
  // 0 gives 0 + 2 >= 2, so it counts as broken.
  if (at + static_cast<std::size_t>(extra) >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    // Only the lead byte is skipped, so the byte that broke the sequence is read again as a lead:
    // C3 41 yields U+FFFD and then 'A'.
    if ((next & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    // Each following byte adds six low bits: C3 A5 starts as 3 and becomes 0xC0 | 0x25 = 0xE5,
    // which is 'å'.
    cp = (cp << 6) | (next & 0x3Fu);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

KeyAction MapText(const char* utf8) {
  KeyAction action;
  const std::string_view text(utf8);
  for (std::size_t at = 0; at < text.size();) {
    // NextCodePoint moves at by one byte or more, which ends the loop. Characters without a code,
    // U+FFFD among them, are dropped; if none are left the kind stays None.
    const unsigned char c = CodePageChar(NextCodePoint(text, at));
    if (c != 0) action.keys.push_back({c, false});
  }
  if (!action.keys.empty()) action.kind = KeyAction::Keys;
  return action;
}

// The extended key of a navigation key, 0 for any other key.
std::uint8_t NavigationScan(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP: return ScanUp;
    case SDL_SCANCODE_DOWN: return ScanDown;
    case SDL_SCANCODE_LEFT: return ScanLeft;
    case SDL_SCANCODE_RIGHT: return ScanRight;
    case SDL_SCANCODE_HOME: return ScanHome;
    case SDL_SCANCODE_END: return ScanEnd;
    case SDL_SCANCODE_PAGEUP: return ScanPgUp;
    case SDL_SCANCODE_PAGEDOWN: return ScanPgDn;
    default: return 0;
  }
}

// The keypad's navigation layer, used while Num Lock is off.
std::uint8_t KeypadScan(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_8: return ScanUp;
    case SDL_SCANCODE_KP_2: return ScanDown;
    case SDL_SCANCODE_KP_4: return ScanLeft;
    case SDL_SCANCODE_KP_6: return ScanRight;
    case SDL_SCANCODE_KP_7: return ScanHome;
    case SDL_SCANCODE_KP_1: return ScanEnd;
    case SDL_SCANCODE_KP_9: return ScanPgUp;
    case SDL_SCANCODE_KP_3: return ScanPgDn;
    default: return 0;
  }
}

KeyAction MapKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const SDL_Keycode sym = key.keysym.sym;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER ||
                     sym == SDLK_RETURN || sym == SDLK_KP_ENTER;

  // The window's own keys: a held toggle key must not make the window flicker.
  if (scancode == SDL_SCANCODE_F11 || sym == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT)))
    return Kind(key.repeat ? KeyAction::None : KeyAction::ToggleFullscreen);
  if (scancode == SDL_SCANCODE_F2 || sym == SDLK_F2)
    return Kind(key.repeat ? KeyAction::None : KeyAction::ToggleOverlay);

  // Alt+Enter has already returned above, so this must stay below that test. Repeats are not
  // filtered from here on: a held key goes on typing.
  if (enter) return Single(KeyEnter, false);
  if (scancode == SDL_SCANCODE_ESCAPE || sym == SDLK_ESCAPE) return Single(KeyEsc, false);
  if (scancode == SDL_SCANCODE_TAB || sym == SDLK_TAB) return Single(KeyTab, false);
  if (scancode == SDL_SCANCODE_BACKSPACE || sym == SDLK_BACKSPACE)
    return Single(KeyBackspace, false);
  // A scan of 0 means no match and falls through to the keypad.
  if (std::uint8_t scan = NavigationScan(scancode)) return Single(scan, true);
  // With Num Lock on the keypad types its digits, which arrive as text.
  if (!(key.keysym.mod & KMOD_NUM)) {
    if (std::uint8_t scan = KeypadScan(scancode)) return Single(scan, true);
  }
  // Letters, digits and other printable keys end here as None; their characters arrive with
  // SDL_TEXTINPUT.
  return {};
}

}  // namespace

unsigned char CodePageChar(char32_t cp) {
  // Printable ASCII keeps its value. Control characters fall to the default 0, which MapText takes
  // as nothing to type.
  if (cp >= 32 && cp <= 126) return static_cast<unsigned char>(cp);
  switch (cp) {
    case U'å': return 134;
    case U'Å': return 143;
    case U'æ': return 145;
    case U'Æ': return 146;
    case U'ø': return 155;
    case U'Ø': return 157;
    default: return 0;
  }
}

KeyAction MapSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: return Kind(KeyAction::Quit);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Kind(KeyAction::Quit);
      return {};
    case SDL_TEXTINPUT: return MapText(event.text.text);
    case SDL_KEYDOWN: return MapKeyDown(event.key);
    default: return {};
  }
}
