// The cost of showing a frame at every resolution (argument: the mode number, 2 640x480,
// 3 800x600, 4 1024x768, 6 1280x1024): the index-to-colour conversion alone, and a whole
// present through the SDL host (conversion, texture upload, scaled copy, present), which needs
// a display (run under xvfb-run). The aim at 1280x1024: a whole frame in 0.7 ms of CPU.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/host/frame_convert.h"
#include "screen/host/host.h"

namespace {

bool SizeOf(benchmark::State& state, int& width, int& height) {
  if (ModeSize(static_cast<int>(state.range(0)), width, height)) return true;
  state.SkipWithError("not a mode");
  return false;
}

std::string SizeLabel(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

void BM_ConvertFrame(benchmark::State& state) {
  int width = 0, height = 0;
  if (!SizeOf(state, width, height)) return;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  std::mt19937 random(7);
  for (auto& i : indices) i = static_cast<std::uint8_t>(random());
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) * 0x010101u;
  std::vector<std::uint32_t> out(indices.size());
  for (auto _ : state) {
    ConvertFrame(indices.data(), width, height, palette, out.data(), width);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  state.SetLabel(SizeLabel(width, height));
}

// The host's window (the only one).
SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

// The renderer and the window size the host chose, for the label.
std::string RendererLabel() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window == nullptr) continue;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_RendererInfo info{};
    // No renderer: the host writes the window's own pixels.
    const std::string how = renderer == nullptr                         ? "window pixels"
                            : SDL_GetRendererInfo(renderer, &info) == 0 ? info.name
                                                                        : "renderer";
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return std::string(SDL_GetCurrentVideoDriver()) + "/" + how + " window " + SizeLabel(w, h);
  }
  return "renderer unknown";
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A changed screen and a wait that ends at once: the host presents before it waits. The screen
// is full of noise so that nothing about the picture makes the copy cheaper than a game frame.
// Second argument 1: every frame changes a colour of the DAC, so the whole frame is presented
// (a fade's step); 0: a 16x16 square changes (the blinking marker's kind of frame). Third
// argument 1: the window fills the screen first (as F11 or Alt+Enter does), so the picture is
// at the scale the screen's size gives it.
void BM_PresentFrame(benchmark::State& state) {
  const bool whole = state.range(1) != 0;
  const bool fullscreen = state.range(2) != 0;
  int width = 0, height = 0;
  if (!SizeOf(state, width, height)) return;
  SetHost(MakeSdlHost());
  if (OpenGraphics(static_cast<int>(state.range(0))) != grOk) {
    // Without a display SDL says so; with one, this is why the window could not be made.
    const std::string why = std::string("no display (run under xvfb-run); SDL: ") + SDL_GetError();
    state.SkipWithError(why.c_str());
    SetHost(nullptr);
    return;
  }
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) PutPixel(x, y, static_cast<int>(random() & 255));
  }
  Host& host = CurrentHost();
  host.WaitEvent(host.Now());
  if (fullscreen) {
    SDL_Window* window = TheWindow();
    if (window == nullptr || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      state.SkipWithError("the window cannot fill the screen");
      CloseGraph();
      SetHost(nullptr);
      return;
    }
    // The host takes up the new size from the window's events.
    for (int i = 0; i < 20; ++i) {
      SDL_Delay(10);
      SetDacEntry(1, static_cast<std::uint8_t>(i & 63), 0, 0);
      host.WaitEvent(host.Now());
    }
  }
  const std::string label = SizeLabel(width, height) + " " + RendererLabel();
  double total = 0.0, worst = 0.0, cpu = 0.0;
  int runs = 0, color = 0;
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    if (whole) {
      ++color;
      SetDacEntry(1, static_cast<std::uint8_t>(color & 63), 0, 0);
    } else {
      SetFillStyle(SolidFill, ++color & 255);
      Bar(0, 0, 15, 15);
    }
    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    host.WaitEvent(host.Now());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ThreadCpuSeconds() - cpu0;
    state.SetIterationTime(seconds);
    total += seconds;
    worst = std::max(worst, seconds);
    times.push_back(seconds);
    ++runs;
  }
  CloseGraph();
  SetHost(nullptr);
  state.SetLabel(label);
  if (runs > 0) {
    state.counters["mean_ms"] = total / runs * 1000.0;
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["cpu_ms"] = cpu / runs * 1000.0;
    // The median frame: a machine that others share delays the X server now and then, and a
    // few such frames move the mean.
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2),
                     times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
  }
}

// Where a present spends its time: the same SDL calls the host makes, each timed on its own, in
// a window of the mode's size. The renderer may finish its work late (a GL driver queues it), so
// a stage's cost can show up in the stage after it; the sum is what counts.
void BM_PresentStages(benchmark::State& state) {
  int width = 0, height = 0;
  if (!SizeOf(state, width, height)) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Window* window = SDL_CreateWindow("present stages", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, width, height)
                                  : nullptr;
  if (texture == nullptr) {
    state.SkipWithError("no window, renderer or texture");
  } else {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderSetLogicalSize(renderer, width, height);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    std::mt19937 random(7);
    for (auto& i : indices) i = static_cast<std::uint8_t>(random());
    std::uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) * 0x010101u;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count();
    };
    double convert = 0.0, copy = 0.0, present = 0.0;
    int runs = 0;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        ConvertFrame(indices.data(), width, height, palette, static_cast<std::uint32_t*>(pixels),
                     pitch / static_cast<int>(sizeof(std::uint32_t)));
        SDL_UnlockTexture(texture);
      }
      const auto t1 = Clock::now();
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      const auto t2 = Clock::now();
      SDL_RenderPresent(renderer);
      const auto t3 = Clock::now();
      SDL_Event event;
      while (SDL_PollEvent(&event) != 0) {
      }
      state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
      convert += ms(t1 - t0);
      copy += ms(t2 - t1);
      present += ms(t3 - t2);
      ++runs;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(SizeLabel(width, height) + " " + SDL_GetCurrentVideoDriver() + "/" + info.name);
    if (runs > 0) {
      state.counters["lock_convert_unlock_ms"] = convert / runs;
      state.counters["clear_copy_ms"] = copy / runs;
      state.counters["present_ms"] = present / runs;
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Modes(benchmark::internal::Benchmark* b) {
  for (int mode : {2, 3, 4, 6}) b->Arg(mode);
}

BENCHMARK(BM_ConvertFrame)->Apply(Modes)->Unit(benchmark::kMicrosecond);
void ModesWholeAndSmall(benchmark::internal::Benchmark* b) {
  for (int fullscreen : {0, 1})
    for (int whole : {1, 0})
      for (int mode : {2, 3, 4, 6}) b->Args({mode, whole, fullscreen});
}

}  // namespace

BENCHMARK(BM_PresentFrame)
    ->Apply(ModesWholeAndSmall)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentStages)
    ->Apply(Modes)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
