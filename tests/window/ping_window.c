/* For the window tests: tells a program's window as it runs from the first one SDL shows.
 * SDL shows a window, then, as it picks an OpenGL renderer, destroys it and makes it anew,
 * so a window found by its name in those few milliseconds is gone a moment later. This
 * sends the window a _NET_WM_PING, as a window manager does, and waits for the answer,
 * the ping sent back to the root window: SDL answers as it reads its events, and only for
 * a window it still has, never for the first one (it reads no event before it is gone).
 *   ping_window WINDOW-ID SECONDS
 * Exit status 0 once the program answered for the window, 1 when SECONDS went by first or
 * the window is gone, 2 on a usage or display error. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int failure = Success; /* the first error the server answered */

static int OnError(Display* display, XErrorEvent* error) {
  (void)display;
  if (failure == Success) failure = error->error_code;
  return 0;
}

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  char* end = NULL;
  unsigned long id = argc == 3 ? strtoul(argv[1], &end, 0) : 0;
  double seconds = argc == 3 ? atof(argv[2]) : 0;
  if (argc != 3 || end == argv[1] || *end != '\0' || id == 0 || seconds <= 0) {
    fprintf(stderr, "usage: ping_window WINDOW-ID SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "ping_window: no display\n");
    return 2;
  }
  XSetErrorHandler(OnError);
  Window window = (Window)id, root = DefaultRootWindow(display);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  long token = (long)getpid(); /* the time field, to know this ping's answer from others */
  XSelectInput(display, root, SubstructureNotifyMask);
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)ping;
  event.xclient.data.l[1] = token;
  event.xclient.data.l[2] = (long)window;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  if (failure != Success) {
    XCloseDisplay(display);
    return 1; /* no such window (any more) */
  }
  double deadline = Now() + seconds;
  int answered = 0;
  while (!answered) {
    while (!answered && XPending(display) > 0) {
      XNextEvent(display, &event);
      answered = event.type == ClientMessage && event.xclient.message_type == protocols &&
                 event.xclient.format == 32 && event.xclient.data.l[0] == (long)ping &&
                 event.xclient.data.l[1] == token && event.xclient.data.l[2] == (long)window;
    }
    double left = deadline - Now();
    if (answered || left <= 0) break;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, left < 0.1 ? (int)(left * 1000) + 1 : 100);
  }
  XCloseDisplay(display);
  return answered ? 0 : 1;
}
