#include "screen/tone_renderer.h"

#include <algorithm>

namespace {

// need_ falls by this many thousandths of a sample a sample (5 ms a second), so a device that
// once asked early, or whose clock runs slow, does not keep the speaker late for ever.
constexpr std::int64_t kNeedFallPerMille = 5;
// A device that asks this much later than its calls so far (need_) has stalled: the speaker
// catches up at once, and a tone that should have started this long ago is not played at all.
constexpr std::int64_t kStallMs = 200;
// Stamps are kept within this many seconds of baseMs_, far from the wrap of 32-bit milliseconds.
constexpr std::int32_t kRebaseSeconds = 3600;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

ToneRenderer::ToneRenderer(int rate)
    : rate_(rate > 0 ? rate : 44100),
      cushion_(std::int64_t{kCushionMs} * rate_ / 1000),
      stall_(kStallMs * rate_ / 1000),
      margin_(cushion_ + std::int64_t{kGuardMs} * rate_ / 1000) {}

void ToneRenderer::Begin(std::uint32_t ms) {
  if (begun_) return;
  begun_ = true;
  baseMs_ = ms;
}

std::int64_t ToneRenderer::SampleOf(std::uint32_t ms) const {
  const auto since = static_cast<std::int32_t>(ms - baseMs_);
  return FloorDiv(std::int64_t{since} * rate_, 1000);
}

void ToneRenderer::Push(std::uint32_t atMs, int hz) {
  Begin(atMs);
  // A device that has stopped asking must not let the queue grow without end: the oldest change
  // is taken as played now.
  if (queue_.size() >= kQueueLimit) {
    Apply(queue_.front());
    queue_.pop_front();
  }
  queue_.push_back({atMs, std::max(hz, 0)});
}

std::int64_t ToneRenderer::DueAt(std::int64_t position) {
  const Change& next = queue_.front();
  if (hz_ == 0 && next.hz > 0) {
    // A tone starts from silence: the one moment the latency may change.
    if (offset_ < need_ || offset_ > need_ + 3 * cushion_) offset_ = need_ + cushion_;
    const std::int64_t at = SampleOf(next.atMs) + offset_;
    if (at < position - stall_) return position;  // long gone: it only sets the state
    if (at < position) {
      // Its samples were made before it came: the game is running late. Play the tone whole,
      // from a little ahead, with room for its end to come as late; stay that late.
      offset_ += position + margin_ - at;
      need_ = offset_ - cushion_;
      return position + margin_;
    }
    return at;
  }
  // A change within a tone, or to silence, keeps the tone's own time; one that comes too late
  // acts at once.
  return std::max(SampleOf(next.atMs) + offset_, position);
}

void ToneRenderer::Apply(const Change& change) {
  if (hz_ == 0 && change.hz > 0) phase_ = 0;
  hz_ = change.hz;
}

void ToneRenderer::Fill(std::int16_t* out, std::int64_t count) {
  if (hz_ == 0) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  const int step = hz_ % rate_;
  for (std::int64_t i = 0; i < count; ++i) {
    out[i] = 2 * phase_ < rate_ ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    phase_ += step;
    if (phase_ >= rate_) phase_ -= rate_;
  }
}

void ToneRenderer::Render(std::int16_t* out, int count, std::uint32_t nowMs) {
  if (count <= 0) return;
  Begin(nowMs);
  // The last sample asked for should play no later than the game time whose changes are surely
  // all pushed.
  const std::int64_t wanted =
      position_ + count - SampleOf(nowMs - static_cast<std::uint32_t>(kGuardMs));
  if (!rendered_) {
    rendered_ = true;
    need_ = wanted;
    offset_ = wanted + cushion_;
  } else if (wanted < need_ - stall_) {
    need_ = wanted;
    decay_ = 0;
  } else {
    decay_ += std::int64_t{count} * kNeedFallPerMille;
    need_ = std::max(wanted, need_ - decay_ / 1000);
    decay_ %= 1000;
  }

  const std::int64_t end = position_ + count;
  while (position_ < end) {
    while (!queue_.empty() && DueAt(position_) <= position_) {
      Apply(queue_.front());
      queue_.pop_front();
    }
    const std::int64_t until = queue_.empty() ? end : std::min(end, DueAt(position_));
    Fill(out, until - position_);
    out += until - position_;
    position_ = until;
  }

  if (static_cast<std::int32_t>(nowMs - baseMs_) > kRebaseSeconds * 1000) {
    // Whole seconds are whole numbers of samples, so every place stays exactly where it was.
    baseMs_ += static_cast<std::uint32_t>(kRebaseSeconds) * 1000u;
    offset_ += std::int64_t{kRebaseSeconds} * rate_;
    need_ += std::int64_t{kRebaseSeconds} * rate_;
  }
}
