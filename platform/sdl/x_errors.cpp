// The window device's X error handler.
//
// Design note. While the program waits for a key in SDL_WaitEvent, every event SDL queues
// (the close request too) makes it send a wake-up message to the program's own window
// through a second connection to the X server. Requests on two connections have no order
// between them: the server may take that message only after the first connection has
// destroyed the window, on the way out. The BadWindow it answers is read when SDL closes the
// second connection, and Xlib's default handler then prints "X Error of failed request ...
// X_SendEvent" and ends the program with status 1 instead of its own. That error, a message
// to a window that is gone, is ignored here; every other error goes on to the handler that
// was there before (Xlib's, which reports it and ends the program as it always did).
#include "platform/sdl/x_errors.h"

#if SOL_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

static XErrorHandler earlier = nullptr;

static int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return earlier != nullptr ? earlier(display, error) : 0;
}

void QuietLateWakeupErrors() {
  if (earlier != nullptr) return;
  // Mended: a wake-up that reached the server after the window was gone ended a close with status 1.
  earlier = XSetErrorHandler(OnXError);
}
#else
void QuietLateWakeupErrors() {}
#endif
