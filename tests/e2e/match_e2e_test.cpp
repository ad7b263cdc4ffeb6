// A match started from the menu of the real program: setup, names, the first round's state.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "e2e/program_runner.h"

namespace {

// Just enough JSON for the state dump: objects, arrays, numbers, strings, true and false.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  double number = 0;
  bool flag = false;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
  }
  const Json& operator[](std::size_t i) const {
    static const Json none;
    return i < items.size() ? items[i] : none;
  }
  int Int() const { return static_cast<int>(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}
  Json Value() {
    Blank();
    Json v;
    if (at_ >= s_.size()) return v;
    const char c = s_[at_];
    if (c == '{') {
      v.kind = Json::Object;
      ++at_;
      while (Blank(), s_[at_] != '}') {
        std::string key = Value().text;
        Blank();
        ++at_;  // ':'
        v.fields[key] = Value();
        Blank();
        if (s_[at_] == ',') ++at_;
      }
      ++at_;
    } else if (c == '[') {
      v.kind = Json::Array;
      ++at_;
      while (Blank(), s_[at_] != ']') {
        v.items.push_back(Value());
        Blank();
        if (s_[at_] == ',') ++at_;
      }
      ++at_;
    } else if (c == '"') {
      v.kind = Json::String;
      for (++at_; s_[at_] != '"'; ++at_) {
        if (s_[at_] == '\\') ++at_;  // the dump escapes only quotes and backslashes here
        v.text += s_[at_];
      }
      ++at_;
    } else if (c == 't' || c == 'f') {
      v.kind = Json::Bool;
      v.flag = c == 't';
      at_ += v.flag ? 4 : 5;
    } else {
      v.kind = Json::Number;
      char* end = nullptr;
      v.number = std::strtod(s_.c_str() + at_, &end);
      at_ = static_cast<std::size_t>(end - s_.c_str());
    }
    return v;
  }

 private:
  void Blank() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  const std::string& s_;
  std::size_t at_ = 0;
};

const std::string Settings =
    "NoWind=false\r\nFastShot=false\r\nTracers=true\r\nTraceColAsTank=false\r\nSoundOn=true\r\n"
    "Players=2\r\nRounds=5\r\nLandComplex=20\r\nLandSmooth=8\r\nResolution=2\r\n"
    "CommentDelay=1000\r\nStartOrder=1\r\nFStartOrder=true\r\nEconomy=2\r\nWinCondit=1\r\n"
    "PBut=false\r\nFading=true\r\n";

TEST(MatchProgram, FirstRoundOfAFourPlayerMatch) {
  GameFolder game;
  game.Write("brunok.cfg", Settings);
  // Start Game; players 2 -> 4, rounds 5 -> 3; Enter; four names, one with a DOS letter.
  // The first key after the names is the banner's; the state and the screen are taken while the
  // banner waits, the last screen while the marker blinks (or at the next key of the driver).
  RunResult r = game.Run(
      "Enter\n"
      "Right Right Down Left Left Enter\n"
      "\"Ann\" Enter \"Bj\" #134 \"rn\" Enter \"Cy 3.\" Enter \"Dee\" Enter\n"
      "state:s.json shot:banner.png \"x\" shot:field.png\n");
  // The script runs out while the match waits for the first player's key.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("key script ended"), std::string::npos) << r.err;

  const std::string text = game.Read("s.json");
  ASSERT_FALSE(text.empty());
  JsonReader reader(text);
  const Json s = reader.Value();
  ASSERT_EQ(s.kind, Json::Object);
  EXPECT_EQ(s["Players"].Int(), 4);
  EXPECT_EQ(s["Rounds"].Int(), 3);
  EXPECT_EQ(s["CurrentRound"].Int(), 1);
  EXPECT_EQ(s["CurrentPlayer"].Int(), 1);
  EXPECT_EQ(s["CurrentWeapon"].Int(), 1);
  EXPECT_EQ(s["TanksAlive"].Int(), 4);
  EXPECT_FALSE(s["MatchOver"].flag);
  EXPECT_GE(s["Wind"].Int(), -20);
  EXPECT_LE(s["Wind"].Int(), 20);

  // The first round's order is shuffled; colours travel with the names.
  const std::map<std::string, std::pair<int, int>> colours = {
      {"Ann", {5, 2}}, {"Bj\xC3\xA5rn", {30, 12}}, {"Cy 3.", {180, 108}}, {"Dee", {210, 84}}};
  const Json& players = s["PlayerTable"];
  ASSERT_EQ(players.items.size(), 8u);
  const Json& land = s["LandHeight"];
  ASSERT_EQ(land.items.size(), 640u);
  std::map<std::string, int> seen;
  std::vector<int> xs;
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& p = players[i];
    const std::string name = p["Name"].text;
    ++seen[name];
    ASSERT_EQ(colours.count(name), 1u) << name;
    EXPECT_EQ(p["Color"].Int(), colours.at(name).first) << name;
    EXPECT_EQ(p["ShadeColor"].Int(), colours.at(name).second) << name;
    EXPECT_EQ(p["Power"].Int(), 500);
    EXPECT_EQ(p["MaxPower"].Int(), 1000);
    EXPECT_DOUBLE_EQ(p["Angle"].number, std::numbers::pi / 4);
    EXPECT_EQ(p["Armour"].Int(), 0);
    EXPECT_EQ(p["SelectedSlot"].Int(), 1);
    EXPECT_EQ(p["SlotCount"].Int(), 3);
    const Json& inv = p["Inventory"];
    ASSERT_EQ(inv.items.size(), 3u);
    EXPECT_EQ(inv[0]["Count"].Int(), -1);
    EXPECT_EQ(inv[0]["Weapon"].Int(), 1);
    EXPECT_EQ(inv[1]["Count"].Int(), 5);
    EXPECT_EQ(inv[1]["Weapon"].Int(), 2);
    EXPECT_EQ(inv[2]["Count"].Int(), 1);
    EXPECT_EQ(inv[2]["Weapon"].Int(), 3);
    EXPECT_EQ(p["RoundStats"]["Place"].Int(), 1);
    EXPECT_EQ(p["MatchStats"]["Place"].Int(), 1);
    EXPECT_EQ(p["MatchStats"]["Money"].Int(), 0);

    // On the ground: the row above the surface; a column without ground puts it at H - 19.
    const int x = p["X"].Int();
    ASSERT_GE(x, 10);
    ASSERT_LE(x, 639 - 11);
    const int surface = land[static_cast<std::size_t>(x)].Int();
    EXPECT_EQ(p["Y"].Int(), surface == 479 - 18 ? 479 - 19 : surface - 1) << name;
    xs.push_back(x);
  }
  EXPECT_EQ(seen.size(), 4u);
  // d = 639 div 8 = 79.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) EXPECT_GE(std::abs(xs[i] - xs[j]), 79);
  }

  IndexedImage banner, field;
  ASSERT_TRUE(ReadIndexedPng(game.File("banner.png").string(), banner));
  ASSERT_TRUE(ReadIndexedPng(game.File("field.png").string(), field));
  EXPECT_EQ(banner.width, 640);
  EXPECT_EQ(banner.height, 480);
  // Every tank is drawn in its colour just above the ground drawn under it.
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& p = players[i];
    const int x = p["X"].Int(), y = p["Y"].Int(), colour = p["Color"].Int();
    int body = 0;
    for (int dy = -6; dy <= 0; ++dy) {
      for (int dx = -5; dx <= 5; ++dx) body += field.At(x + dx, y + dy) == colour;
    }
    EXPECT_GT(body, 0) << p["Name"].text;
    const int surface = land[static_cast<std::size_t>(x)].Int();
    if (surface != 479 - 18) {
      const int ground = field.At(x, surface + 1);
      EXPECT_TRUE(ground == 90 || ground == 48) << p["Name"].text << " " << ground;
    }
  }
}

// Each mass kill from the pause menu ends a round; Esc leaves the statistics; in the shop Esc and
// "y" end the shopping for everybody; any key leaves the winner screen.
TEST(MatchProgram, TwoRoundsFromSetupToTheMenu) {
  GameFolder game;
  game.Write("brunok.cfg", Settings);
  const std::string massKill = "Esc Down Enter wait:30000 ";
  RunResult r = game.Run(
      "Enter Down Left Left Left Enter \"Ann\" Enter \"Bob\" Enter \"x\" " + massKill +
      "state:stats1.json Esc wait:3000 Esc \"y\" wait:3000 state:round2.json \"x\" " + massKill +
      "state:stats2.json Esc wait:3000 state:winner.json \"x\" wait:3000 state:menu.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;

  auto load = [&](const char* file) {
    const std::string text = game.Read(file);
    JsonReader reader(text);
    return reader.Value();
  };
  const Json stats1 = load("stats1.json");
  EXPECT_EQ(stats1["Rounds"].Int(), 2);
  EXPECT_EQ(stats1["CurrentRound"].Int(), 1);
  EXPECT_LT(stats1["TanksAlive"].Int(), 2);

  // The second round: counted, everybody alive and reset, the money of round 1 kept.
  const Json round2 = load("round2.json");
  EXPECT_EQ(round2["CurrentRound"].Int(), 2);
  EXPECT_EQ(round2["TanksAlive"].Int(), 2);
  EXPECT_EQ(round2["CurrentPlayer"].Int(), 1);
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& p = round2["PlayerTable"][i];
    EXPECT_EQ(p["Power"].Int(), 500);
    EXPECT_EQ(p["MaxPower"].Int(), 1000);
    EXPECT_EQ(p["SelectedSlot"].Int(), 1);
    // The statistics may have reordered the records: find the same player there.
    for (std::size_t j = 0; j < 2; ++j) {
      const Json& before = stats1["PlayerTable"][j];
      if (before["Name"].text != p["Name"].text) continue;
      EXPECT_EQ(p["MatchStats"]["Money"].Int(), before["MatchStats"]["Money"].Int());
      EXPECT_EQ(p["RoundStats"]["RankPoints"].Int(), before["RoundStats"]["RankPoints"].Int());
    }
    const int surface = round2["LandHeight"][static_cast<std::size_t>(p["X"].Int())].Int();
    EXPECT_EQ(p["Y"].Int(), surface == 479 - 18 ? 479 - 20 : surface - 1);
  }

  // After the last round the winner screen, not the shop; then the menu.
  const Json winner = load("winner.json");
  EXPECT_EQ(winner["CurrentRound"].Int(), 3);
  const Json menu = load("menu.json");
  EXPECT_TRUE(menu["MatchOver"].flag);
  EXPECT_EQ(menu["MenuChoice"].Int(), 1);
}

TEST(MatchProgram, EscOnTheSetupScreenGoesBackToTheMenu) {
  GameFolder game;
  game.Write("brunok.cfg", Settings);
  // Start Game, change the players, Esc: back in the menu, whose Esc quits.
  RunResult r = game.Run("Enter Right Right Esc state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string s = game.Read("s.json");
  EXPECT_NE(s.find("\"Players\":2,"), std::string::npos);
  EXPECT_NE(s.find("\"CurrentRound\":0,"), std::string::npos);
  EXPECT_NE(s.find("\"MenuChoice\":1,"), std::string::npos);
  EXPECT_NE(s.find("\"PlayerTable\":[{\"Name\":\"\",\"Power\":0"), std::string::npos);
  EXPECT_EQ(game.Read("brunok.cfg"), Settings);
}

}  // namespace
