/* For the launcher's message-box test, loaded with LD_PRELOAD: appends the title and the
 * text of every simple message box, each followed by a line break, to the file named by
 * BOX_TEXT_LOG, then shows the box as SDL does. The box program is not changed. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Append(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t written = write(fd, text, left);
    if (written <= 0) return;
    text += written;
    left -= (size_t)written;
  }
}

int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                             SDL_Window* window) {
  const char* path = getenv("BOX_TEXT_LOG");
  int fd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  if (fd >= 0) {
    Append(fd, title);
    Append(fd, "\n");
    Append(fd, message);
    Append(fd, "\n");
    close(fd);
  }
  int (*real)(Uint32, const char*, const char*, SDL_Window*) = (int (*)(
      Uint32, const char*, const char*, SDL_Window*))dlsym(RTLD_NEXT, "SDL_ShowSimpleMessageBox");
  return real(flags, title, message, window);
}
