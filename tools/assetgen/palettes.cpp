#include <algorithm>
#include <array>

#include "pictures.h"

namespace art {

namespace {

std::array<std::uint8_t, 3> Entry(int r, int g, int b) {
  return {static_cast<std::uint8_t>(std::clamp(r, 0, 255)),
          static_cast<std::uint8_t>(std::clamp(g, 0, 255)),
          static_cast<std::uint8_t>(std::clamp(b, 0, 255))};
}

std::array<std::uint8_t, 3> Entry(Rgb c) {
  return Entry(static_cast<int>(std::lround(c.r)), static_cast<int>(std::lround(c.g)),
               static_cast<int>(std::lround(c.b)));
}

}  // namespace

std::array<bool, 256> PictureEntries() {
  std::array<bool, 256> usable{};
  usable.fill(true);
  usable[255] = false;
  return usable;
}

std::array<bool, 256> PanelEntries() {
  std::array<bool, 256> usable = PictureEntries();
  for (int i = 0; i < 80; ++i) usable[static_cast<std::size_t>(i)] = false;
  return usable;
}

Rgb8Palette GamePalette() {
  Rgb8Palette pal{};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        pal[static_cast<std::size_t>(36 * r + 6 * g + b)] = Entry(51 * r, 51 * g, 51 * b);
  // Player 1's blue, lifted off the cube's pure blue: names are drawn in it on black boxes and on
  // the dark grey 43 of the statistics rows and the comment box, where pure blue reads at 2.4:1
  // and 1.5:1. This one keeps at least 3:1 (relative luminance) on both and stays plainly blue.
  pal[5] = Entry(64, 128, 255);

  // 216 ... 231: cool steel greys between the cube's greys, for smooth metal textures.
  static constexpr int Steel[16] = {58,  70,  80,  92,  112, 122, 134, 144,
                                    162, 170, 178, 186, 194, 212, 222, 234};
  for (int i = 0; i < 16; ++i)
    pal[static_cast<std::size_t>(216 + i)] = Entry(Steel[i] - 1, Steel[i], Steel[i] + 4);

  // 232 ... 235: olive drab, for the frame and the army kit of the icons.
  pal[232] = Entry(44, 48, 30);
  pal[233] = Entry(62, 68, 40);
  pal[234] = Entry(84, 92, 54);
  pal[235] = Entry(108, 116, 70);

  // 236 ... 245: the fire of the explosions, from the dull red of the outer ring to the white
  // heat at the centre.
  static constexpr int Fire[10][3] = {
      {92, 10, 4},    {136, 22, 4},   {178, 40, 6},   {212, 68, 8},    {236, 104, 14},
      {250, 142, 24}, {255, 180, 40}, {255, 214, 76}, {255, 238, 140}, {255, 252, 220}};
  for (int i = 0; i < 10; ++i)
    pal[static_cast<std::size_t>(236 + i)] = Entry(Fire[i][0], Fire[i][1], Fire[i][2]);

  // 246 ... 252: brass, for shell cases and fittings; 253, 254: gunmetal.
  static constexpr int Brass[7][3] = {{72, 48, 22},   {110, 76, 32},  {150, 108, 44},
                                      {186, 142, 60}, {214, 176, 86}, {236, 206, 124},
                                      {250, 232, 176}};
  for (int i = 0; i < 7; ++i)
    pal[static_cast<std::size_t>(246 + i)] = Entry(Brass[i][0], Brass[i][1], Brass[i][2]);
  pal[253] = Entry(40, 48, 62);
  pal[254] = Entry(66, 78, 98);
  pal[255] = Entry(0, 0, 0);  // never loaded by the game
  return pal;
}

namespace {

struct Sample {
  int c[3];
};

struct Box {
  std::size_t begin, end;  // range of the sample list
  int axis = 0;
  long score = 0;
};

void Measure(const std::vector<Sample>& s, Box& box) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (std::size_t i = box.begin; i < box.end; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], s[i].c[k]);
      hi[k] = std::max(hi[k], s[i].c[k]);
    }
  static constexpr int Weight[3] = {3, 4, 2};
  long best = -1;
  for (int k = 0; k < 3; ++k) {
    const long range = static_cast<long>(hi[k] - lo[k]) * Weight[k];
    if (range > best) {
      best = range;
      box.axis = k;
    }
  }
  // Split where a box is both wide and busy, so that large smooth areas get fine steps too.
  const double count = static_cast<double>(box.end - box.begin);
  box.score = box.end - box.begin > 1
                  ? static_cast<long>(static_cast<double>(best) * std::sqrt(count))
                  : -1;
}

// Median cut for a first guess, then a few rounds of k-means to settle the colours.
std::vector<Rgb> ChooseColours(std::vector<Sample> samples, std::size_t count) {
  std::vector<Box> boxes{{0, samples.size()}};
  Measure(samples, boxes[0]);
  while (boxes.size() < count) {
    auto it = std::max_element(boxes.begin(), boxes.end(),
                               [](const Box& a, const Box& b) { return a.score < b.score; });
    if (it->score <= 0) break;
    Box box = *it;
    const int axis = box.axis;
    const std::size_t mid = box.begin + (box.end - box.begin) / 2;
    std::nth_element(samples.begin() + static_cast<std::ptrdiff_t>(box.begin),
                     samples.begin() + static_cast<std::ptrdiff_t>(mid),
                     samples.begin() + static_cast<std::ptrdiff_t>(box.end),
                     [axis](const Sample& a, const Sample& b) { return a.c[axis] < b.c[axis]; });
    Box left{box.begin, mid}, right{mid, box.end};
    Measure(samples, left);
    Measure(samples, right);
    *it = left;
    boxes.push_back(right);
  }
  std::vector<Rgb> centres;
  for (const Box& box : boxes) {
    double sum[3] = {0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += samples[i].c[k];
    const double n = static_cast<double>(box.end - box.begin);
    centres.push_back({static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                       static_cast<float>(sum[2] / n)});
  }
  for (int round = 0; round < 5; ++round) {
    std::vector<std::array<double, 4>> acc(centres.size(), {0, 0, 0, 0});
    for (const Sample& s : samples) {
      std::size_t best = 0;
      float bestD = 1e30f;
      for (std::size_t j = 0; j < centres.size(); ++j) {
        const float dr = static_cast<float>(s.c[0]) - centres[j].r,
                    dg = static_cast<float>(s.c[1]) - centres[j].g,
                    db = static_cast<float>(s.c[2]) - centres[j].b;
        const float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestD) {
          bestD = d;
          best = j;
        }
      }
      acc[best][0] += s.c[0];
      acc[best][1] += s.c[1];
      acc[best][2] += s.c[2];
      acc[best][3] += 1;
    }
    for (std::size_t j = 0; j < centres.size(); ++j)
      if (acc[j][3] > 0)
        centres[j] = {static_cast<float>(acc[j][0] / acc[j][3]),
                      static_cast<float>(acc[j][1] / acc[j][3]),
                      static_cast<float>(acc[j][2] / acc[j][3])};
  }
  return centres;
}

}  // namespace

Rgb8Palette MenuPalette(const std::vector<const Canvas*>& art) {
  Rgb8Palette pal{};
  pal[0] = Entry(0, 0, 0);
  // The boxes: a steel plate with a deep slate inset, cream entries and a burnt-orange highlight
  // that the dusk of the title scene echoes.
  pal[menu::BoxFill] = Entry(138, 144, 156);
  pal[menu::BoxLight] = Entry(228, 232, 238);
  pal[menu::EntryText] = Entry(242, 230, 196);
  pal[menu::InnerPanel] = Entry(26, 32, 46);
  pal[menu::Highlight] = Entry(146, 60, 18);
  pal[menu::TitleText] = Entry(14, 14, 22);
  pal[menu::DarkEdge] = Entry(40, 42, 56);
  pal[255] = Entry(0, 0, 0);

  std::vector<int> free;
  for (int i = 1; i < 255; ++i)
    if (i < 242 || (i > menu::Highlight && i < menu::TitleText) || i > menu::DarkEdge)
      free.push_back(i);

  // Every other pixel of the art, slightly jittered so that the search sees a smooth spread.
  std::vector<Sample> samples;
  for (const Canvas* c : art)
    for (int y = 0; y < c->height; y += 2)
      for (int x = (y / 2) & 1; x < c->width; x += 2) {
        const Rgb p = c->At(x, y);
        samples.push_back(
            {{std::clamp(static_cast<int>(p.r), 0, 255), std::clamp(static_cast<int>(p.g), 0, 255),
              std::clamp(static_cast<int>(p.b), 0, 255)}});
      }
  std::vector<Rgb> colours = ChooseColours(std::move(samples), free.size());
  std::sort(colours.begin(), colours.end(), [](const Rgb& a, const Rgb& b) {
    return a.r * 3 + a.g * 4 + a.b * 2 < b.r * 3 + b.g * 4 + b.b * 2;
  });
  for (std::size_t i = 0; i < free.size(); ++i)
    pal[static_cast<std::size_t>(free[i])] =
        i < colours.size() ? Entry(colours[i]) : Entry(0, 0, 0);
  return pal;
}

}  // namespace art
