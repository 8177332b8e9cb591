// The window device's X error handler, for the one error that SDL's X11 code can cause but
// never acts on.
#pragma once

// Puts the handler in place; call it before SDL's video starts, so that SDL keeps it as the
// handler it hands every other error on to. Does nothing where the build has no X11.
void QuietLateWakeupErrors();
