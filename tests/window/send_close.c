/* For the window tests: presses a window's close button the way a window manager does,
 * by sending it WM_DELETE_WINDOW. Usage: send_close WINDOW-ID (with DISPLAY set).
 * It waits until the server has taken the message, and says so when it could not: exits 0
 * when the message went to the window, 3 when there is no such window (one line
 * "send_close: ... BadWindow ..." on standard error, so a test can tell a window that was
 * gone before the close from an error of the program), 1 on any other failure. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

static int failure = Success; /* the first error the server answered */

static int OnError(Display* display, XErrorEvent* error) {
  (void)display;
  if (failure == Success) failure = error->error_code;
  return 0;
}

int main(int argc, char** argv) {
  char* end = NULL;
  unsigned long id = argc == 2 ? strtoul(argv[1], &end, 0) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || id == 0) {
    fprintf(stderr, "usage: send_close WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "send_close: no display\n");
    return 1;
  }
  XSetErrorHandler(OnError);
  Window window = (Window)id;
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False); /* the server's answer, an error included, is in by now */
  int status = 0;
  if (failure != Success) {
    char text[160];
    XGetErrorText(display, failure, text, sizeof text);
    fprintf(stderr, "send_close: window 0x%lx: %s (X_SendEvent)\n", id, text);
    status = failure == BadWindow ? 3 : 1;
  } else if (sent == 0) {
    fprintf(stderr, "send_close: window 0x%lx: the event could not be sent\n", id);
    status = 1;
  }
  XCloseDisplay(display);
  return status;
}
