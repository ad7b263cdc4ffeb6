// The game's own sine and cosine against the C library's sinl and cosl, over the angles a shot
// takes (0 to pi), and the software real's arithmetic (the browser build's) against the x87's,
// natively, side by side in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/real.h"
#include "base/real80.h"
#include "base/real_sine.h"

namespace {

std::vector<long double> Angles() {
  std::vector<long double> a;
  for (int i = 0; i < 1024; ++i) a.push_back(i * 3.14159265358979323846L / 1024);
  return a;
}

void GameSineAndCosine(benchmark::State& state) {
  const auto angles = Angles();
  for (auto _ : state) {
    long double sum = 0;
    for (long double x : angles) sum += Sin(x) + Cos(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(GameSineAndCosine);

void LibrarySineAndCosine(benchmark::State& state) {
  const auto angles = Angles();
  for (auto _ : state) {
    long double sum = 0;
    for (long double x : angles) sum += sinl(x) + cosl(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(LibrarySineAndCosine);

// One flight step's arithmetic, as flight.cpp does it: x += vx, y += vy, vy += g, vx += wind.
template <class R>
void FlightSteps(benchmark::State& state) {
  for (auto _ : state) {
    R x = 100, y = 400, vx = R(0.7L), vy = R(-0.9L), g = R(0.001L), w = R(0.00003L);
    for (int i = 0; i < 1024; ++i) {
      x += vx;
      y += vy;
      vy += g;
      vx += w;
      if (Abs(vx) < R(0.08L)) vx *= R(0.7L);
    }
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(FlightSteps<long double>)->Name("FlightSteps/x87");
BENCHMARK(FlightSteps<Real80>)->Name("FlightSteps/Real80");

void SoftSineAndCosine(benchmark::State& state) {
  std::vector<Real80> angles;
  for (long double x : Angles()) angles.push_back(Real80(x));
  for (auto _ : state) {
    Real80 sum = 0;
    for (Real80 x : angles) sum += real_sine::Sin(x) + real_sine::Cos(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(SoftSineAndCosine)->Name("GameSineAndCosine/Real80");

}  // namespace

BENCHMARK_MAIN();
