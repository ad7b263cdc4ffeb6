#pragma once
// The speaker's square wave, made from the tone queue. Each change of frequency is stamped with
// the game clock; its place in the sample stream comes from that stamp alone (game time to sample
// index, a steady latency behind), never from when the audio device happens to ask for samples.
// So a tone lasts exactly as long as the game held it, whatever the size of the device's buffers.
//
// The latency follows the device: it is kept just long enough that every change of the samples
// asked for has already been pushed. It moves only in silence, at the start of a tone, so a drift
// between the device's clock and the game's shows as a slightly longer or shorter pause between
// tones and never in a tone. A tone whose start arrives after its samples were made is played
// whole, a little late.
#include <cstdint>
#include <deque>

class ToneRenderer {
 public:
  static constexpr std::int16_t kAmplitude = 2500;  // a modest square wave, like a PC speaker
  static constexpr int kGuardMs = 2;    // changes stamped this far back are surely pushed
  static constexpr int kCushionMs = 5;  // room for the device's uneven calls
  static constexpr std::size_t kQueueLimit = 4096;

  explicit ToneRenderer(int rate);

  // A change of frequency at game time atMs; hz 0 (or less) is silence. Changes come in the
  // order of their stamps.
  void Push(std::uint32_t atMs, int hz);
  // The next count samples of the stream, asked for at game time nowMs.
  void Render(std::int16_t* out, int count, std::uint32_t nowMs);

 private:
  struct Change {
    std::uint32_t atMs;
    int hz;
  };

  void Begin(std::uint32_t ms);
  std::int64_t SampleOf(std::uint32_t ms) const;  // game time to stream position, before offset_
  std::int64_t DueAt(std::int64_t position);      // where the front change plays
  void Apply(const Change& change);
  void Fill(std::int16_t* out, std::int64_t count);

  const int rate_;
  const std::int64_t cushion_;  // kCushionMs in samples
  const std::int64_t stall_;    // kStallMs in samples
  const std::int64_t margin_;   // how far ahead of the samples made a late tone starts
  std::deque<Change> queue_;
  bool begun_ = false;
  bool rendered_ = false;
  std::uint32_t baseMs_ = 0;   // game time of stream position offset_
  std::int64_t position_ = 0;  // samples made so far
  std::int64_t offset_ = 0;    // a change at game time t plays at SampleOf(t) + offset_
  std::int64_t need_ = 0;      // the least offset_ that recent calls of the device wanted
  std::int64_t decay_ = 0;     // thousandths of a sample that need_ has yet to fall
  int hz_ = 0;
  int phase_ = 0;  // in 1/rate_ of a period
};
