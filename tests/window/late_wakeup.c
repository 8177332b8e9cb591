/* For the close test, loaded with LD_PRELOAD into the window program:
 *   - each key wait is written down, one line "wait" in the file named by CLOSE_WAITS, as the
 *     program calls SDL_WaitEvent or SDL_WaitEventTimeout, so the test closes the window
 *     while the program waits for a key, not at some guessed time;
 *   - with LATE_WAKEUP=1, the X server takes SDL's wake-up messages late: the second
 *     connection that carries them is not flushed when SDL asks, only when it is closed,
 *     after the window is gone. A server may do the same, for requests on two connections
 *     have no order between them; here it happens every time.
 * The program itself is not changed and reads no setting. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef union SDL_Event SDL_Event;

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

static void NoteWait(void) {
  const char* path = getenv("CLOSE_WAITS");
  if (path == NULL) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  if (write(fd, "wait\n", 5) != 5) {
  }
  close(fd);
}

int SDL_WaitEvent(SDL_Event* event) {
  int (*real)(SDL_Event*) = Real("SDL_WaitEvent");
  NoteWait();
  return real(event);
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  int (*real)(SDL_Event*, int) = Real("SDL_WaitEventTimeout");
  NoteWait();
  return real(event, timeout);
}

static Display* held = NULL; /* the connection that carries the wake-ups */

Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event) {
  Status (*real)(Display*, Window, Bool, long, XEvent*) = Real("XSendEvent");
  const char* late = getenv("LATE_WAKEUP");
  if (late != NULL && strcmp(late, "1") == 0 && held == NULL && event->type == ClientMessage) {
    Atom (*intern)(Display*, const char*, Bool) = Real("XInternAtom");
    if (event->xclient.message_type == intern(display, "_SDL_WAKEUP", True)) held = display;
  }
  return real(display, window, propagate, mask, event);
}

int XFlush(Display* display) {
  int (*real)(Display*) = Real("XFlush");
  return display == held ? 1 : real(display);
}
