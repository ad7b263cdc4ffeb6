#pragma once
// What the shop's tests share: a game folder with our pictures, our lists in the tables, a player
// with money, a recorder of the speaker's tones, key scripts, and a way to read text off the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/game_state.h"
#include "between/shop.h"
#include "between/shop_rules.h"
#include "between/shop_state.h"
#include "data/list_files.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/panels.h"
#include "support.h"

namespace shoptest {

// The headless host with every tone written down: (frequency, game time) pairs, 0 is silence.
class ToneRecorder final : public Host {
 public:
  explicit ToneRecorder(std::vector<std::pair<int, std::uint32_t>>* tones)
      : inner_(MakeHeadlessHost(0)), tones_(tones) {}
  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override { inner_->Poll(); }
  void WaitEvent(std::uint32_t until) override { inner_->WaitEvent(until); }
  std::uint32_t Now() override { return inner_->Now(); }
  void SleepUntil(std::uint32_t ms) override { inner_->SleepUntil(ms); }
  void Tone(std::uint32_t at, int hz) override { tones_->push_back({hz, at}); }
  bool Headless() const override { return true; }

 private:
  std::unique_ptr<Host> inner_;
  std::vector<std::pair<int, std::uint32_t>>* tones_;
};

inline void LoadShippedLists() {
  const std::string dir = BRUNOK_ASSETS_DIR;
  ASSERT_TRUE(ParseWeaponText(ReadWholeFile(dir + "/wep.txt"), WeaponTable).ok());
  ASSERT_TRUE(ParseTypeText(ReadWholeFile(dir + "/type.txt"), TypeTable).ok());
  ASSERT_TRUE(ParseItemText(ReadWholeFile(dir + "/item.txt"), ItemTable).ok());
}

// Installs a key script (the syntax of BRUNOK_KEYS files).
inline void Script(const std::string& text) {
  std::vector<ScriptToken> tokens;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(text, tokens, error)) << error;
  StartKeyScript(std::move(tokens));
}

// True when the rectangle of the text at (x, y) shows exactly that text in the colour on black.
// An empty text is trivially shown.
inline bool ShowsText(int x, int y, std::string_view text, int color) {
  // Blanks at either end paint nothing; whatever lies under them is not the text's business.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
    x += 8;
  }
  if (text.empty()) return true;
  const int w = TextWidth(text);
  std::vector<int> seen;
  for (int yy = y; yy < y + 8; ++yy)
    for (int xx = x; xx < x + w; ++xx) seen.push_back(GetPixel(xx, yy));
  SetFillStyle(SolidFill, 0);
  Bar(x, y, x + w - 1, y + 7);
  SetColor(color);
  OutTextXY(x, y, text);
  bool same = true;
  std::size_t i = 0;
  for (int yy = y; yy < y + 8; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      if (GetPixel(xx, yy) != seen[i]) same = false;
      PutPixel(xx, yy, seen[i++]);
    }
  return same;
}

// True when every pixel that the text sets when drawn at (x, y) has the colour there (whatever
// the background).
inline bool TextDrawn(int x, int y, std::string_view text, int color) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
    x += 8;
  }
  const int w = TextWidth(text);
  std::vector<int> seen;
  for (int yy = y; yy < y + 8; ++yy)
    for (int xx = x; xx < x + w; ++xx) seen.push_back(GetPixel(xx, yy));
  const int probe = color == 1 ? 2 : 1;
  SetFillStyle(SolidFill, 0);
  Bar(x, y, x + w - 1, y + 7);
  SetColor(probe);
  OutTextXY(x, y, text);
  bool drawn = w > 0;
  std::size_t i = 0;
  for (int yy = y; yy < y + 8; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      if (GetPixel(xx, yy) == probe && seen[i] != color) drawn = false;
      PutPixel(xx, yy, seen[i++]);
    }
  return drawn;
}

// How many pixels of the rectangle have the colour.
inline int CountColor(int x1, int y1, int x2, int y2, int color) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == color;
  return n;
}

// A shop at 640 x 480 in a game folder with our pictures and palettes, our lists loaded, two
// players, the first one served with 10000 in the bank and the match's starting inventory.
class ShopFixture : public GameTest {
 protected:
  TempDir dir;
  std::vector<std::pair<int, std::uint32_t>> tones;

  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::copy(std::filesystem::path(BRUNOK_GAME_DIR) / "Gfx", dir.path() / "Gfx",
                          std::filesystem::copy_options::recursive);
    SetHost(std::make_unique<ToneRecorder>(&tones));
    OpenScreen(2);
    LoadShippedLists();
    Players = 2;
    Fading = 0;
    for (int i = 1; i <= 2; ++i) {
      PlayerRecord& p = PlayerTable[i];
      p.Name = i == 1 ? "Alice" : "Bob";
      p.Color = i == 1 ? 180 : 28;
      p.SlotCount = 3;
      p.Inventory[1] = {-1, 1};
      p.Inventory[2] = {5, 2};
      p.Inventory[3] = {1, 3};
      p.MatchStats.Money = 10000;
    }
  }

  // The shop's screen and state as at the start of player 1's turn, without running its loop.
  void OpenShopTurn(int player = 1) {
    ComputeShopRects();
    FillShopCatalogue();
    ShopState = ShopStateRecord{};
    ShopState.SalePage = SaleListPage;
    ShopState.SaleCount = CatalogueSize;
    ShopState.SaleActive = 1;
    ShopState.SaleCursor = 1;
    ShopState.SaleTop = 1;
    ShopState.SaleBottom = SaleListPage;
    ShopPlayer = static_cast<Int>(player);
    DrawShopFrame();
    RefreshInventoryRows(player);
  }

  // Counts the inventory's rows again after a test changed the record by hand.
  void RefreshInventoryRows(int player = 1) {
    RebuildInventoryExtras(player);
    ShopState.InvCount = InventoryRowCount(player);
    ShopState.InvPage = static_cast<Int>(std::min<int>(InventoryPageMax, ShopState.InvCount));
    ShopState.InvCursor = 1;
    ShopState.InvTop = 1;
    ShopState.InvBottom = ShopState.InvPage;
  }

  // The tones of the given frequency sounded so far.
  int TonesOf(int hz) const {
    int n = 0;
    for (auto [f, at] : tones) n += f == hz;
    return n;
  }
};

}  // namespace shoptest
