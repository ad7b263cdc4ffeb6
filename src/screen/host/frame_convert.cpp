#include "screen/host/frame_convert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Four palette colours, the first from the lowest index.
inline __m128i Colours(const std::uint32_t palette[256], const std::uint8_t* src) {
  return _mm_set_epi32(static_cast<int>(palette[src[3]]), static_cast<int>(palette[src[2]]),
                       static_cast<int>(palette[src[1]]), static_cast<int>(palette[src[0]]));
}

// Each byte of p and q mixed, (p * (256 - w) + q * w) / 256 as Mix does it, for the 16-bit
// weights w of the pixels' bytes: lo for the first two pixels, hi for the other two.
inline __m128i MixVector(__m128i p, __m128i q, __m128i wLo, __m128i wHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i lo = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_sub_epi16(full, wLo)),
                    _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wLo)),
      8);
  const __m128i hi = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_sub_epi16(full, wHi)),
                    _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wHi)),
      8);
  return _mm_packus_epi16(lo, hi);
}
#endif

// One row of the rectangle, each pixel repeated scale times.
void ConvertRow(const std::uint8_t* src, int count, const std::uint32_t palette[256], int scale,
                std::uint32_t* dst) {
  int x = 0;
  switch (scale) {
    case 1:
      // Four at a time: the table lookups are independent, so they overlap.
      for (; x + 4 <= count; x += 4) {
        const std::uint32_t a = palette[src[x]], b = palette[src[x + 1]];
        const std::uint32_t c = palette[src[x + 2]], d = palette[src[x + 3]];
        dst[x] = a;
        dst[x + 1] = b;
        dst[x + 2] = c;
        dst[x + 3] = d;
      }
      for (; x < count; ++x) dst[x] = palette[src[x]];
      break;
    case 2:
      for (; x < count; ++x) {
        const std::uint64_t c = palette[src[x]] * 0x100000001ull;  // the colour as a pair
        std::memcpy(dst + 2 * x, &c, sizeof c);
      }
      break;
    default:
      for (; x < count; ++x) {
        const std::uint32_t c = palette[src[x]];
        std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(x) * scale;
        for (int k = 0; k < scale; ++k) d[k] = c;
      }
      break;
  }
}

// p and q mixed, w/256 of q; every byte on its own, so any 32-bit pixel format mixes right.
inline std::uint32_t Mix(std::uint32_t p, std::uint32_t q, unsigned w) {
  if (w == 0 || p == q) return p;
  const unsigned v = 256 - w;
  const std::uint32_t lo = (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t hi =
      (((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return lo | hi;
}

}  // namespace

void ConvertFrame(const std::uint8_t* indices, int width, int height,
                  const std::uint32_t palette[256], std::uint32_t* out, int outPitchPixels) {
  ConvertScaled(indices, width, PixelRect{0, 0, width, height}, palette, 1, out, outPitchPixels);
}

void ConvertScaled(const std::uint8_t* indices, int width, PixelRect r,
                   const std::uint32_t palette[256], int scale, std::uint32_t* out,
                   int outPitchPixels) {
  if (r.Empty() || scale < 1) return;
  const auto pitch = static_cast<std::ptrdiff_t>(outPitchPixels);
  const auto rowBytes =
      static_cast<std::size_t>(r.w) * static_cast<std::size_t>(scale) * sizeof(std::uint32_t);
  if (scale == 1) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      ConvertRow(indices + static_cast<std::ptrdiff_t>(y) * width + r.x, r.w, palette, 1,
                 out + static_cast<std::ptrdiff_t>(y) * pitch + r.x);
    }
    return;
  }
#if defined(__SSE2__)
  if (scale == 2) {
    // Four colours at a time, each doubled, stored to both rows of their blocks: half the
    // stores of a row made in a buffer and copied.
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(y) * width + r.x;
      std::uint32_t* top =
          out + static_cast<std::ptrdiff_t>(y) * 2 * pitch + static_cast<std::ptrdiff_t>(r.x) * 2;
      std::uint32_t* bottom = top + pitch;
      int x = 0;
      for (; x + 4 <= r.w; x += 4) {
        const __m128i c = Colours(palette, src + x);
        const __m128i first = _mm_unpacklo_epi32(c, c), second = _mm_unpackhi_epi32(c, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x + 4), second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x + 4), second);
      }
      for (; x < r.w; ++x)
        top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = palette[src[x]];
    }
    return;
  }
#endif
  // A scaled row is made once in a buffer that stays in the cache, then copied to each row of
  // its block: the window's pixels are only written, in long runs, never read back.
  thread_local std::vector<std::uint32_t> row;
  row.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(scale));
  for (int y = r.y; y < r.y + r.h; ++y) {
    ConvertRow(indices + static_cast<std::ptrdiff_t>(y) * width + r.x, r.w, palette, scale,
               row.data());
    std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * scale * pitch +
                         static_cast<std::ptrdiff_t>(r.x) * scale;
    for (int k = 0; k < scale; ++k) std::memcpy(dst + k * pitch, row.data(), rowBytes);
  }
}

PictureLayout ChooseLayout(int roomWidth, int roomHeight, int modeWidth, int modeHeight) {
  PictureLayout l;
  if (roomWidth <= 0 || roomHeight <= 0 || modeWidth <= 0 || modeHeight <= 0) {
    l.at = {0, 0, std::max(modeWidth, 0), std::max(modeHeight, 0)};
    return l;
  }
  const int whole = std::min(roomWidth / modeWidth, roomHeight / modeHeight);
  // The picture at its largest, its shape kept: the limiting side fills the room.
  int fitW = roomWidth, fitH = roomHeight;
  if (static_cast<long long>(roomWidth) * modeHeight >
      static_cast<long long>(roomHeight) * modeWidth)
    fitW = static_cast<int>(static_cast<long long>(roomHeight) * modeWidth / modeHeight);
  else
    fitH = static_cast<int>(static_cast<long long>(roomWidth) * modeHeight / modeWidth);
  l.scale = std::max(whole, 1);
  int w = modeWidth * l.scale, h = modeHeight * l.scale;
  // Covers less than three quarters of the fitted picture's side: 4 * whole < 3 * fit.
  if (whole == 0 || 4LL * h < 3LL * fitH) {
    l.smooth = true;
    w = fitW;
    h = fitH;
  }
  l.at = {(roomWidth - w) / 2, (roomHeight - h) / 2, w, h};
  return l;
}

void SmoothScaler::Prepare(int modeWidth, int modeHeight, const PictureLayout& layout) {
  auto taps = [&](int frame, int shown, std::vector<Tap>& out) {
    out.assign(static_cast<std::size_t>(std::max(shown, 0)), Tap{});
    const int scaled = frame * layout.scale;  // the whole-scaled picture's side
    for (int d = 0; d < shown; ++d) {
      // The centre of shown pixel d on the whole-scaled picture, in its pixels.
      const double u = (d + 0.5) * scaled / shown - 0.5;
      int i = static_cast<int>(std::floor(u));
      double t = u - i;
      if (i < 0) i = 0, t = 0;
      const int j = std::min(i + 1, scaled - 1);
      i = std::min(i, scaled - 1);
      Tap& tap = out[static_cast<std::size_t>(d)];
      tap.a = i / layout.scale;
      tap.b = j / layout.scale;
      tap.w = tap.a == tap.b ? 0u : static_cast<unsigned>(std::lround(t * 256));
      if (tap.w == 0) tap.b = tap.a;
      if (tap.w >= 256) tap.a = tap.b, tap.w = 0;
    }
  };
  taps(modeWidth, layout.at.w, cols_);
  taps(modeHeight, layout.at.h, rows_);
  // Each column's weight once for every byte of its pixel, as the mixing four at a time takes it.
  colWeights_.resize(cols_.size() * 4);
  for (std::size_t k = 0; k < cols_.size(); ++k)
    std::fill_n(colWeights_.begin() + static_cast<std::ptrdiff_t>(k * 4), 4,
                static_cast<std::uint16_t>(cols_[k].w));
}

PixelRect SmoothScaler::Covering(PixelRect r) const {
  if (r.Empty() || cols_.empty() || rows_.empty()) return {};
  // Both taps grow with the shown pixel: the shown span is from the first whose b reaches r to
  // the last whose a is still in it.
  auto span = [](const std::vector<Tap>& taps, int first, int last, int& from, int& count) {
    const auto begin =
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.b < first; });
    const auto end =
        std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.a <= last; });
    from = static_cast<int>(begin - taps.begin());
    count = static_cast<int>(end - begin);
  };
  PixelRect d;
  span(cols_, r.x, r.x + r.w - 1, d.x, d.w);
  span(rows_, r.y, r.y + r.h - 1, d.y, d.h);
  return d.Empty() ? PixelRect{} : d;
}

void SmoothScaler::Convert(const std::uint8_t* indices, int width, const std::uint32_t palette[256],
                           PixelRect d, std::uint32_t* out, int outPitchPixels) {
  if (d.Empty()) return;
  const auto n = static_cast<std::size_t>(d.w);
  lineA_.resize(n);
  lineB_.resize(n);
  const Tap* cols = cols_.data() + d.x;
  // The frame columns the taps read: both grow with the shown column.
  const int firstColumn = cols[0].a;
  const int lastColumn = std::max(cols[n - 1].a, cols[n - 1].b);
  colours_.resize(static_cast<std::size_t>(lastColumn - firstColumn + 1));
  // A frame row mixed across into line: its colours first, then each shown pixel from two.
  auto across = [&](int row, std::vector<std::uint32_t>& line) {
    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(row) * width;
    std::uint32_t* colours = colours_.data() - firstColumn;  // indexed by frame column
    for (int x = firstColumn; x <= lastColumn; ++x) colours[x] = palette[src[x]];
    std::size_t k = 0;
#if defined(__SSE2__)
    const std::uint16_t* weights = colWeights_.data() + static_cast<std::size_t>(d.x) * 4;
    for (; k + 4 <= n; k += 4) {
      const Tap* t = cols + k;
      const __m128i p =
          _mm_set_epi32(static_cast<int>(colours[t[3].a]), static_cast<int>(colours[t[2].a]),
                        static_cast<int>(colours[t[1].a]), static_cast<int>(colours[t[0].a]));
      const __m128i q =
          _mm_set_epi32(static_cast<int>(colours[t[3].b]), static_cast<int>(colours[t[2].b]),
                        static_cast<int>(colours[t[1].b]), static_cast<int>(colours[t[0].b]));
      const __m128i wLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k * 4));
      const __m128i wHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k * 4 + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + k), MixVector(p, q, wLo, wHi));
    }
#endif
    for (; k < n; ++k) {
      const Tap& t = cols[k];
      line[k] = Mix(colours[t.a], colours[t.b], t.w);
    }
  };
  int haveA = -1, haveB = -1;  // the frame rows lineA_ and lineB_ hold
  for (int y = d.y; y < d.y + d.h; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    if (haveA != t.a) {
      if (haveB == t.a) {
        std::swap(lineA_, lineB_);
        std::swap(haveA, haveB);
      } else {
        across(t.a, lineA_);
        haveA = t.a;
      }
    }
    std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * outPitchPixels + d.x;
    if (t.w == 0) {
      std::memcpy(dst, lineA_.data(), n * sizeof(std::uint32_t));
      continue;
    }
    if (haveB != t.b) {
      across(t.b, lineB_);
      haveB = t.b;
    }
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(static_cast<short>(t.w));
    for (; k + 4 <= n; k += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lineA_.data() + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lineB_.data() + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), MixVector(a, b, w, w));
    }
#endif
    for (; k < n; ++k) dst[k] = Mix(lineA_[k], lineB_[k], t.w);
  }
}
