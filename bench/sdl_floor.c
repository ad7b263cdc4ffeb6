/* What SDL and the X server cost without the game: the floor under the first menu frame, under
   the menu's memory and under a whole present. Built with the benchmarks (build/bench/sdl_floor),
   or alone:
     cc -O2 bench/sdl_floor.c -o /tmp/sdl_floor $(pkg-config --cflags --libs sdl2)
     xvfb-run -s "-screen 0 1920x1080x24" /tmp/sdl_floor first      # video start to a first frame
     xvfb-run -s "-screen 0 1920x1080x24" /tmp/sdl_floor copy 1280 960  # 300 whole sends
   "first": SDL's video start, a hidden 1280x960 window (640x480 at scale 2), its surface filled
   once, shown and sent, then quit; prints the wall and process CPU time to that frame and the
   real-time clock then (in ms since 1970: less the launcher's `date +%s%3N` it is the time
   from exec, as bench/startup_time.sh takes it for the game).
   "hold W H MS": the floor under the menu's memory: a hidden W x H window, its surface filled,
   shown and sent once, then MS ms of waiting on its events (as the menu waits for a key); its
   maximum resident size is read by /usr/bin/time, as bench/peak_memory.sh reads the game's.
   "copy": a shown window of W x H whose surface is filled and sent 300 times with
   SDL_UpdateWindowSurface, nothing converted; prints the mean and the median wall time. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Ms(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  const int copy = argc > 1 && strcmp(argv[1], "copy") == 0;
  const int hold = argc > 1 && strcmp(argv[1], "hold") == 0;
  const int w = argc > 3 ? atoi(argv[2]) : 1280, h = argc > 3 ? atoi(argv[3]) : 960;
  const int holdMs = hold && argc > 4 ? atoi(argv[4]) : 0;
  const double start = Ms(CLOCK_MONOTONIC);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, copy ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (window == NULL) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == NULL) return 1;
  if (!copy) {
    memset(surface->pixels, 0x40, (size_t)surface->pitch * (size_t)surface->h);
    SDL_ShowWindow(window);
    SDL_UpdateWindowSurface(window);
    if (hold) {
      const double until = Ms(CLOCK_MONOTONIC) + holdMs;
      SDL_Event event;
      while (Ms(CLOCK_MONOTONIC) < until)
        if (SDL_WaitEventTimeout(&event, (int)(until - Ms(CLOCK_MONOTONIC)) + 1) == 0) break;
    }
    printf("first frame: %.1f ms wall from SDL's start, %.1f ms CPU from exec, at %.1f ms\n",
           Ms(CLOCK_MONOTONIC) - start, Ms(CLOCK_PROCESS_CPUTIME_ID), Ms(CLOCK_REALTIME));
  } else {
    static double times[300];
    double total = 0;
    for (int i = 0; i < 300; ++i) {
      memset(surface->pixels, i & 255, (size_t)surface->pitch * (size_t)surface->h);
      const double t0 = Ms(CLOCK_MONOTONIC);
      SDL_UpdateWindowSurface(window);
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      times[i] = Ms(CLOCK_MONOTONIC) - t0;
      total += times[i];
    }
    qsort(times, 300, sizeof times[0], Compare);
    printf("%dx%d SDL_UpdateWindowSurface alone: mean %.2f ms, median %.2f ms wall\n", w, h,
           total / 300, times[150]);
  }
  SDL_Quit();
  return 0;
}
