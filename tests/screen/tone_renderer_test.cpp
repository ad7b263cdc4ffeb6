// The speaker's samples, made from the tone queue by a simulated audio device: every tone must
// sound for as long as its stamps say, whatever the device's buffer and pace.
#include "screen/tone_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSamplesPerMs = kRate / 1000.0;
// Stamps are whole milliseconds and 1 ms is 44.1 samples, so a tone may gain or lose a sample.
constexpr int kSlack = 1;

std::int64_t SamplesOf(double ms) { return std::llround(ms * kSamplesPerMs); }

// A count of samples within slack of the one wanted.
testing::AssertionResult Near(std::int64_t got, std::int64_t want, std::int64_t slack) {
  if (got >= want - slack && got <= want + slack) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << got << " samples, not " << want << " (within " << slack << ")";
}

struct Change {
  std::uint32_t atMs;  // the stamp, after the first callback's time
  int hz;
  std::uint32_t lateMs = 0;  // how long after its stamp the game pushes it
};

struct Device {
  int buffer;         // samples a callback
  double pace = 1.0;  // how fast the device takes samples, against the game clock
};

// The device calls back whenever it has taken a buffer; before each call the game has pushed every
// change it made by then. Sample i of the result is what the device was given at position i.
struct Played {
  std::vector<std::int16_t> samples;
  std::uint32_t startMs;
  Device device;
  // The game time at which the device plays sample i: a buffer is heard from the next call on.
  double HeardAt(std::int64_t i) const {
    return startMs + static_cast<double>(i + device.buffer) / (kSamplesPerMs * device.pace);
  }
};

Played Play(const std::vector<Change>& script, Device device, double lengthMs,
            std::uint32_t startMs = 7000) {
  ToneRenderer renderer(kRate);
  Played run{{}, startMs, device};
  // As many samples as the device takes in lengthMs of game time.
  const auto total = static_cast<std::int64_t>(lengthMs * kSamplesPerMs * device.pace);
  run.samples.resize(static_cast<std::size_t>(total + device.buffer));
  std::size_t next = 0;
  for (std::int64_t made = 0; made < total; made += device.buffer) {
    const auto now = startMs + static_cast<std::uint32_t>(std::floor(
                                   static_cast<double>(made) / (kSamplesPerMs * device.pace)));
    while (next < script.size() && script[next].atMs + script[next].lateMs <= now - startMs) {
      renderer.Push(startMs + script[next].atMs, script[next].hz);
      ++next;
    }
    renderer.Render(run.samples.data() + made, device.buffer, now);
  }
  run.samples.resize(static_cast<std::size_t>(total));
  return run;
}

// A stretch of the stream where the square wave is on.
struct Tone {
  std::int64_t start;
  std::int64_t length;
};

std::vector<Tone> TonesIn(const std::vector<std::int16_t>& samples) {
  std::vector<Tone> tones;
  for (std::size_t i = 0; i < samples.size();) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < samples.size() && samples[j] != 0) ++j;
    tones.push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(j - i)});
    i = j;
  }
  return tones;
}

// The square wave's own levels: every sample is silence or the full swing either way.
void ExpectSquareWave(const std::vector<std::int16_t>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int v = samples[i];
    ASSERT_TRUE(v == 0 || v == ToneRenderer::kAmplitude || v == -ToneRenderer::kAmplitude)
        << "sample " << i << " is " << v;
  }
}

std::string DeviceName(const Device& d) {
  std::string name = "Buffer" + std::to_string(d.buffer);
  if (d.pace != 1.0) name += "Pace" + std::to_string(std::lround(d.pace * 1000)) + "permille";
  return name;
}

const Device kSteadyDevices[] = {{64}, {512}, {4096}};

// --- Lengths
// ---------------------------------------------------------------------------------------

struct LengthCase {
  int ms;
  Device device;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.ms << " ms, " << DeviceName(c.device);
}

class ToneLengthTest : public testing::TestWithParam<LengthCase> {};

// Six tones at uneven times, each as long as its stamps say and each starting where its stamp says.
TEST_P(ToneLengthTest, EachToneSoundsForItsStampsAndStartsOnItsStamp) {
  const LengthCase c = GetParam();
  std::vector<Change> script;
  std::vector<std::uint32_t> starts;
  std::uint32_t t = 300;
  for (int i = 0; i < 6; ++i) {
    starts.push_back(t);
    script.push_back({t, 2205});
    script.push_back({t + static_cast<std::uint32_t>(c.ms), 0});
    t += static_cast<std::uint32_t>(c.ms) + 37 + static_cast<std::uint32_t>(i) * 3;
  }
  const Played run = Play(script, c.device, t + 400.0);
  ExpectSquareWave(run.samples);
  const std::vector<Tone> tones = TonesIn(run.samples);
  ASSERT_EQ(tones.size(), 6u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_TRUE(Near(tones[i].length, SamplesOf(c.ms), kSlack)) << "tone " << i;
    EXPECT_TRUE(Near(tones[i].start - tones[0].start, SamplesOf(starts[i] - starts[0]), kSlack))
        << "tone " << i;
  }
}

std::vector<LengthCase> LengthCases() {
  std::vector<LengthCase> cases;
  for (int ms : {1, 2, 10, 100})
    for (const Device& d : kSteadyDevices) cases.push_back({ms, d});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lengths, ToneLengthTest, testing::ValuesIn(LengthCases()),
                         [](const testing::TestParamInfo<LengthCase>& p) {
                           return std::to_string(p.param.ms) + "ms" + DeviceName(p.param.device);
                         });

// --- Back-to-back tones
// ------------------------------------------------------------------------------

struct PairCase {
  int firstMs;
  int gapMs;  // 0: the second frequency follows at once
  int secondMs;
  Device device;
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.firstMs << " ms, " << c.gapMs << " ms gap, " << c.secondMs << " ms, "
      << DeviceName(c.device);
}

class BackToBackTest : public testing::TestWithParam<PairCase> {};

// 4410 Hz turns every 5 samples and 1470 Hz every 15, so the half-waves tell the tones apart; the
// half-wave where one becomes the other may go to either.
constexpr int kHighHz = 4410;
constexpr int kLowHz = 1470;
constexpr int kHalfWaveOfLow = 15;

TEST_P(BackToBackTest, EachToneKeepsItsLength) {
  const PairCase c = GetParam();
  const auto a = static_cast<std::uint32_t>(c.firstMs);
  const auto g = static_cast<std::uint32_t>(c.gapMs);
  const auto b = static_cast<std::uint32_t>(c.secondMs);
  std::vector<Change> script;
  if (c.gapMs == 0) {
    script = {{250, kLowHz}, {250 + a, kHighHz}, {250 + a + b, 0}};
  } else {
    script = {{250, kLowHz}, {250 + a, 0}, {250 + a + g, kHighHz}, {250 + a + g + b, 0}};
  }
  const Played run = Play(script, c.device, 250.0 + a + g + b + 300);
  ExpectSquareWave(run.samples);
  const std::vector<Tone> tones = TonesIn(run.samples);

  if (c.gapMs > 0) {
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_TRUE(Near(tones[0].length, SamplesOf(a), kSlack));
    EXPECT_TRUE(Near(tones[1].start - tones[0].start - tones[0].length, SamplesOf(g), kSlack));
    EXPECT_TRUE(Near(tones[1].length, SamplesOf(b), kSlack));
    return;
  }
  // No silence between them: one stretch of sound, as long as both together.
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_TRUE(Near(tones[0].length, SamplesOf(a + b), kSlack));
  // Split it by the length of its half-waves.
  std::int64_t low = 0, high = 0;
  for (std::int64_t i = tones[0].start, end = i + tones[0].length; i < end;) {
    std::int64_t j = i;
    while (j < end &&
           run.samples[static_cast<std::size_t>(j)] == run.samples[static_cast<std::size_t>(i)])
      ++j;
    (j - i > 10 ? low : high) += j - i;
    i = j;
  }
  EXPECT_TRUE(Near(low, SamplesOf(a), kHalfWaveOfLow));
  EXPECT_TRUE(Near(high, SamplesOf(b), kHalfWaveOfLow));
}

std::vector<PairCase> PairCases() {
  std::vector<PairCase> cases;
  for (const Device& d : kSteadyDevices) {
    cases.push_back({10, 0, 10, d});
    cases.push_back({2, 0, 1, d});
    cases.push_back({100, 0, 2, d});
    cases.push_back({5, 3, 5, d});
    cases.push_back({1, 1, 1, d});
    cases.push_back({100, 2, 10, d});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Pairs, BackToBackTest, testing::ValuesIn(PairCases()),
                         [](const testing::TestParamInfo<PairCase>& p) {
                           const PairCase& c = p.param;
                           return std::to_string(c.firstMs) + "ms" +
                                  (c.gapMs == 0 ? std::string("Then")
                                                : "Gap" + std::to_string(c.gapMs) + "ms") +
                                  std::to_string(c.secondMs) + "ms" + DeviceName(c.device);
                         });

// --- Devices that do not keep the game's pace
// -----------------------------------------------------

struct PaceCase {
  Device device;
  double maxLatencyMs;  // how far behind its stamp a tone may be heard, after the first second
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << DeviceName(c.device); }

class DevicePaceTest : public testing::TestWithParam<PaceCase> {};

// A minute of clicks of every length. The device's clock runs fast or slow against the game's; the
// latency may only change between tones, so every tone keeps its length, and it must not wander
// off: each tone is heard a bounded time after its stamp.
TEST_P(DevicePaceTest, TonesKeepTheirLengthsAndTheLatencyStaysBounded) {
  const PaceCase c = GetParam();
  const int lengths[] = {1, 2, 10, 100, 1, 1, 2};
  std::vector<Change> script;
  std::vector<int> expected;
  std::vector<std::uint32_t> stamps;
  for (std::uint32_t t = 200, i = 0; t < 60000; t += 173, ++i) {
    const int ms = lengths[i % 7];
    script.push_back({t, 2205});
    script.push_back({t + static_cast<std::uint32_t>(ms), 0});
    expected.push_back(ms);
    stamps.push_back(t);
  }
  const Played run = Play(script, c.device, 60500.0);
  const std::vector<Tone> tones = TonesIn(run.samples);
  ASSERT_EQ(tones.size(), expected.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    ASSERT_TRUE(Near(tones[i].length, SamplesOf(expected[i]), kSlack)) << "tone " << i;
    const double latency = run.HeardAt(tones[i].start) - (run.startMs + stamps[i]);
    ASSERT_GE(latency, 0.0) << "tone " << i << " is heard before the game made it";
    if (stamps[i] > 1000) {
      ASSERT_LE(latency, c.maxLatencyMs) << "tone " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, DevicePaceTest,
                         testing::Values(PaceCase{{512, 1.053}, 60.0},  // SDL's file device
                                         PaceCase{{512, 0.997}, 60.0},
                                         PaceCase{{4096, 1.002}, 240.0},
                                         PaceCase{{64, 0.999}, 40.0}),
                         [](const testing::TestParamInfo<PaceCase>& p) {
                           return DeviceName(p.param.device);
                         });

// --- Late changes -------------------------------------------------------------------------------

// The game was held up and pushed each tone 100 ms after its stamps, after the device had taken
// those samples: the tone is played whole, later, never cut or stretched.
TEST(ToneRenderer, ATonePushedLateIsPlayedWhole) {
  for (const Device& d : kSteadyDevices) {
    std::vector<Change> script;
    for (std::uint32_t t = 300, i = 0; i < 4; t += 150, ++i) {
      script.push_back({t, 2205, 100});
      script.push_back({t + 2 + i * 3, 0, 100});
    }
    const std::vector<Tone> tones = TonesIn(Play(script, d, 1500.0).samples);
    ASSERT_EQ(tones.size(), 4u) << DeviceName(d);
    for (std::size_t i = 0; i < tones.size(); ++i)
      EXPECT_TRUE(Near(tones[i].length, SamplesOf(2 + static_cast<double>(i) * 3), kSlack))
          << DeviceName(d) << " tone " << i;
  }
}

// A device that asks for samples twice as fast as the game makes time is always ahead of the queue.
TEST(ToneRenderer, ADeviceFarAheadOfTheClockStillGivesEachToneItsLength) {
  for (int buffer : {64, 512, 4096}) {
    std::vector<Change> script;
    for (std::uint32_t t = 100, i = 0; i < 30; t += 61, ++i) {
      script.push_back({t, 1000 + 100 * static_cast<int>(i)});
      script.push_back({t + 1 + i % 4, 0});
    }
    const std::vector<Tone> tones = TonesIn(Play(script, {buffer, 2.0}, 2500.0).samples);
    ASSERT_EQ(tones.size(), 30u) << buffer;
    for (std::size_t i = 0; i < tones.size(); ++i)
      EXPECT_TRUE(Near(tones[i].length, SamplesOf(1 + static_cast<double>(i % 4)), kSlack))
          << "buffer " << buffer << " tone " << i;
  }
}

// --- The square wave itself
// ------------------------------------------------------------------------

TEST(ToneRenderer, TheWaveHasTheToneFrequencyAndSilenceIsZero) {
  // 441 Hz: 50 samples up, 50 down; 100 ms of it is ten whole periods.
  const Played run = Play({{200, 441}, {300, 0}}, {512}, 600.0);
  const std::vector<Tone> tones = TonesIn(run.samples);
  ASSERT_EQ(tones.size(), 1u);
  ASSERT_EQ(tones[0].length, SamplesOf(100));
  for (std::int64_t i = 0; i < tones[0].length; ++i) {
    const auto s = static_cast<std::size_t>(tones[0].start + i);
    EXPECT_EQ(run.samples[s], (i % 100) < 50 ? ToneRenderer::kAmplitude : -ToneRenderer::kAmplitude)
        << i;
  }
}

// Changes stamped around the wrap of the 32-bit millisecond clock, and an hour on.
TEST(ToneRenderer, LengthsHoldAcrossTheClockWrapAndAnHourOfPlay) {
  const std::uint32_t start = 0xFFFFFFFFu - 700;
  std::vector<Change> script = {{650, 2205}, {660, 0},    {690, 2205},
                                {692, 0},    {705, 2205}, {706, 0}};
  const std::uint32_t hour = 3600u * 1000u;
  for (std::uint32_t t : {hour - 5, hour + 400, hour + 1200})
    for (const Change& c : {Change{t, 2205}, Change{t + 2, 0}}) script.push_back(c);
  const std::vector<Tone> tones = TonesIn(Play(script, {4096}, hour + 1500.0, start).samples);
  ASSERT_EQ(tones.size(), 6u);
  const int want[] = {10, 2, 1, 2, 2, 2};
  for (std::size_t i = 0; i < tones.size(); ++i)
    EXPECT_TRUE(Near(tones[i].length, SamplesOf(want[i]), kSlack)) << "tone " << i;
  // The last two stay 800 ms apart.
  EXPECT_TRUE(Near(tones[5].start - tones[4].start, SamplesOf(800), kSlack));
}

// A device that stopped asking for twelve seconds while the game clicked on: the queue stays
// bounded, the speaker catches up with the clock instead of playing stale clicks seconds behind
// it, and the last word (silence) holds.
TEST(ToneRenderer, AStalledDeviceCatchesUpAndEndsInTheLastState) {
  ToneRenderer renderer(kRate);
  std::vector<std::int16_t> out(4096);
  renderer.Render(out.data(), 512, 1000);
  const auto changes = static_cast<std::uint32_t>(3 * ToneRenderer::kQueueLimit);
  for (std::uint32_t i = 0; i < changes; ++i) renderer.Push(1000 + i, i % 2 == 0 ? 700 : 0);
  // Then a last tone, a second after the backlog.
  renderer.Push(1000 + changes + 1000, 900);
  renderer.Push(1000 + changes + 1010, 0);
  std::vector<std::int16_t> stream;
  std::uint32_t now = 1000 + changes + 100;
  for (int i = 0; i < 40; ++i, now += 93) {
    renderer.Render(out.data(), 4096, now);
    stream.insert(stream.end(), out.begin(), out.end());
  }
  const std::vector<Tone> tones = TonesIn(stream);
  ASSERT_FALSE(tones.empty());
  // Clicks more than a fifth of a second old are dropped (one every 2 ms, so at most about a
  // hundred remain, each whole); the last tone comes whole about a second on, and nothing after.
  ASSERT_GE(tones.size(), 2u);
  EXPECT_LE(tones.size(), 1u + 110u);
  for (std::size_t i = 0; i + 1 < tones.size(); ++i)
    ASSERT_TRUE(Near(tones[i].length, SamplesOf(1), kSlack)) << "click " << i;
  EXPECT_TRUE(Near(tones.back().length, SamplesOf(10), kSlack));
  EXPECT_GT(tones.back().start, SamplesOf(800));
  EXPECT_LT(tones.back().start, SamplesOf(1200));
}

}  // namespace
