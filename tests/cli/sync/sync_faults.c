/* For the sync's guard tests, loaded with LD_PRELOAD into the companion: faults that cannot
 * be timed from outside. The program itself is not changed and reads no setting.
 *
 *   SYNC_FAULTS_REWRITE=FILE     just before the first rename over an existing "*.vcf",
 *                                FILE's bytes are put there as another program puts them
 *                                (written beside it, then renamed over it): an edit that
 *                                lands between the sync's read of the card and its rename.
 *   SYNC_FAULTS_EIO_DIR=FOLDER   every listing of FOLDER fails with EIO after
 *   SYNC_FAULTS_EIO_AFTER=N      N entries (default 3), as a failing disk does.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

/* ---- the card rewritten before the rename ---- */

static int rewritten = 0;

static int EndsWithVcf(const char* path) {
  size_t n = strlen(path);
  return n >= 4 && strcmp(path + n - 4, ".vcf") == 0;
}

static void RewriteBefore(int dirFd, const char* target) {
  const char* from = getenv("SYNC_FAULTS_REWRITE");
  struct stat info;
  if (rewritten || from == NULL || !EndsWithVcf(target) || fstatat(dirFd, target, &info, 0) != 0)
    return;
  rewritten = 1;
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  static char bytes[1 << 16];
  ssize_t got = read(in, bytes, sizeof bytes);
  close(in);
  if (got < 0) return;
  /* Beside the card, in its folder: the last part of target goes, a name of our own comes. */
  char temporary[PATH_MAX];
  const char* slash = strrchr(target, '/');
  int folderLength = slash != NULL ? (int)(slash - target + 1) : 0;
  snprintf(temporary, sizeof temporary, "%.*s.other-program.tmp", folderLength, target);
  int out = openat(dirFd, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  ssize_t put = write(out, bytes, (size_t)got);
  close(out);
  if (put != got) return;
  int (*realRenameat)(int, const char*, int, const char*) = Real("renameat");
  realRenameat(dirFd, temporary, dirFd, target);
  if (getenv("SYNC_FAULTS_REWRITE_MARK") != NULL) {
    int mark =
        open(getenv("SYNC_FAULTS_REWRITE_MARK"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (mark >= 0) {
      if (write(mark, target, strlen(target)) < 0) { /* the test then finds no mark */
      }
      close(mark);
    }
  }
}

int rename(const char* from, const char* to) {
  int (*real)(const char*, const char*) = Real("rename");
  RewriteBefore(AT_FDCWD, to);
  return real(from, to);
}

int renameat(int fromFd, const char* from, int toFd, const char* to) {
  int (*real)(int, const char*, int, const char*) = Real("renameat");
  RewriteBefore(toFd, to);
  return real(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags) {
  int (*real)(int, const char*, int, const char*, unsigned int) = Real("renameat2");
  RewriteBefore(toFd, to);
  return real(fromFd, from, toFd, to, flags);
}

/* ---- listings that fail part way ---- */

enum { kStreams = 64 };
static DIR* failing[kStreams];
static int given[kStreams];

static int IsTheFolder(const char* path) {
  const char* folder = getenv("SYNC_FAULTS_EIO_DIR");
  char a[PATH_MAX], b[PATH_MAX];
  return folder != NULL && realpath(folder, a) != NULL && realpath(path, b) != NULL &&
         strcmp(a, b) == 0;
}

static DIR* Watch(DIR* dir, int isTheFolder) {
  if (dir == NULL || !isTheFolder) return dir;
  for (int i = 0; i < kStreams; ++i)
    if (failing[i] == NULL) {
      failing[i] = dir;
      given[i] = 0;
      break;
    }
  return dir;
}

DIR* opendir(const char* path) {
  DIR* (*real)(const char*) = Real("opendir");
  return Watch(real(path), IsTheFolder(path));
}

DIR* fdopendir(int fd) {
  DIR* (*real)(int) = Real("fdopendir");
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  int isTheFolder = 0;
  if (n > 0) {
    path[n] = '\0';
    isTheFolder = IsTheFolder(path);
  }
  return Watch(real(fd), isTheFolder);
}

int closedir(DIR* dir) {
  int (*real)(DIR*) = Real("closedir");
  for (int i = 0; i < kStreams; ++i)
    if (failing[i] == dir) failing[i] = NULL;
  return real(dir);
}

/* Whether this entry of the stream is past the point where the listing fails. */
static int Fails(DIR* dir) {
  for (int i = 0; i < kStreams; ++i)
    if (failing[i] == dir && dir != NULL) {
      const char* after = getenv("SYNC_FAULTS_EIO_AFTER");
      if (given[i] >= (after != NULL ? atoi(after) : 3)) return 1;
      ++given[i];
      return 0;
    }
  return 0;
}

struct dirent* readdir(DIR* dir) {
  struct dirent* (*real)(DIR*) = Real("readdir");
  if (Fails(dir)) {
    errno = EIO;
    return NULL;
  }
  return real(dir);
}

struct dirent64* readdir64(DIR* dir) {
  struct dirent64* (*real)(DIR*) = Real("readdir64");
  if (Fails(dir)) {
    errno = EIO;
    return NULL;
  }
  return real(dir);
}
