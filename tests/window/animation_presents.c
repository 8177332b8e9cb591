/* For the window tests that follow the program's course, loaded with LD_PRELOAD: logs what
 * the window program does with SDL, one line each with the time in nanoseconds since 1970
 * (the clock the test script reads with date +%s%N), into the file named by
 * ANIMATION_PRESENTS_LOG. The program itself is not changed and reads no setting.
 *   open NS        the window exists (SDL_CreateWindow returned)
 *   present NS     a frame went to the screen (SDL_RenderPresent)
 *   key NS SYM     the program took a key-down event off SDL's queue
 *   wait NS        the program began to wait for an event (a key wait that blocks;
 *                  pauses only look at the queue)
 *   quit NS        the program is ending (SDL_Quit)
 */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int logFd = -2; /* not opened yet */

static void Log(const char* what, long extra, int withExtra) {
  if (logFd == -2) {
    const char* path = getenv("ANIMATION_PRESENTS_LOG");
    logFd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }
  if (logFd < 0) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char line[96];
  long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  int n = withExtra ? snprintf(line, sizeof line, "%s %lld %ld\n", what, ns, extra)
                    : snprintf(line, sizeof line, "%s %lld\n", what, ns);
  if (write(logFd, line, (size_t)n) != n) return;
}

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  SDL_Window* (*real)(const char*, int, int, int, int, Uint32) = Real("SDL_CreateWindow");
  SDL_Window* window = real(title, x, y, w, h, flags);
  Log("open", 0, 0);
  return window;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  void (*real)(SDL_Renderer*) = Real("SDL_RenderPresent");
  real(renderer);
  Log("present", 0, 0);
}

static void SeeEvent(int got, const SDL_Event* event) {
  if (got && event != NULL && event->type == SDL_KEYDOWN)
    Log("key", (long)event->key.keysym.sym, 1);
}

int SDL_PollEvent(SDL_Event* event) {
  int (*real)(SDL_Event*) = Real("SDL_PollEvent");
  int got = real(event);
  SeeEvent(got, event);
  return got;
}

int SDL_WaitEvent(SDL_Event* event) {
  Log("wait", 0, 0);
  int (*real)(SDL_Event*) = Real("SDL_WaitEvent");
  int got = real(event);
  SeeEvent(got, event);
  return got;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  Log("wait", 0, 0);
  int (*real)(SDL_Event*, int) = Real("SDL_WaitEventTimeout");
  int got = real(event, timeout);
  SeeEvent(got, event);
  return got;
}

void SDL_Quit(void) {
  Log("quit", 0, 0);
  void (*real)(void) = Real("SDL_Quit");
  real();
}
