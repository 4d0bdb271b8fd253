/* Preloaded into a program under test: holds it at a chosen step of writing
 * its output until the test lets it go on, so what the test does meanwhile
 * (a signal, a folder swapped) lands at that step whatever the machine's
 * speed. Every step holds once. Set in the environment:
 *   WRITE_HOLD_FD       the test's end of a socket: the step's name and a line
 *                       end are written to it, then one byte (or its end) is
 *                       awaited from it;
 *   WRITE_HOLD_OPEN     "open": before this path is first opened;
 *   WRITE_HOLD_DIR      with WRITE_HOLD_AT "fsync": before a file in this
 *                       folder is flushed; with "renamed": after a rename
 *                       into this folder;
 *   WRITE_HOLD_NO_TMPFILE  unnamed files (O_TMPFILE) fail as where the file
 *                       system has none. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void hold(const char* step, int* done)
{
    const char* control = getenv("WRITE_HOLD_FD");
    const char* at = getenv("WRITE_HOLD_AT");
    if (!control || *done || (strcmp(step, "open") != 0 && (!at || strcmp(at, step) != 0)))
        return;
    *done = 1;
    const int fd = atoi(control);
    const int saved = errno;
    char line[64];
    const int n = snprintf(line, sizeof line, "%s\n", step);
    if (write(fd, line, (size_t)n) == n) {
        char go;
        while (read(fd, &go, 1) < 0 && errno == EINTR) {
        }
    }
    errno = saved;
}

/* Whether the open file or folder `fd` lies in (or is, for `itself`) WRITE_HOLD_DIR. */
static int inHeldFolder(int fd, int itself)
{
    const char* folder = getenv("WRITE_HOLD_DIR");
    if (!folder)
        return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    const size_t length = strlen(folder);
    if (strncmp(path, folder, length) != 0)
        return 0;
    return itself ? path[length] == 0 : path[length] == '/';
}

static int opening(const char* path, int flags)
{
    static int held;
    const char* at = getenv("WRITE_HOLD_OPEN");
    if (at && path && strcmp(path, at) == 0)
        hold("open", &held);
    if (getenv("WRITE_HOLD_NO_TMPFILE") && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return 0;
    }
    return 1;
}

#define MODE_OF(flags, mode)                                                                                           \
    do {                                                                                                               \
        if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                         \
            va_list args;                                                                                              \
            va_start(args, flags);                                                                                     \
            mode = va_arg(args, mode_t);                                                                               \
            va_end(args);                                                                                              \
        }                                                                                                              \
    } while (0)

/* The real call `symbol`, an open() for folder NO_FOLDER, an openat() else. */
#define NO_FOLDER (-1000)
static int forwardOpen(const char* symbol, int folder, const char* path, int flags, mode_t mode)
{
    if (!opening(path, flags))
        return -1;
    if (folder == NO_FOLDER) {
        int (*real)(const char*, int, ...) = dlsym(RTLD_NEXT, symbol);
        return real(path, flags, mode);
    }
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, symbol);
    return real(folder, path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    MODE_OF(flags, mode);
    return forwardOpen("open", NO_FOLDER, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    MODE_OF(flags, mode);
    return forwardOpen("open64", NO_FOLDER, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    MODE_OF(flags, mode);
    return forwardOpen("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    MODE_OF(flags, mode);
    return forwardOpen("openat64", folder, path, flags, mode);
}

int fsync(int fd)
{
    static int held;
    if (inHeldFolder(fd, 0))
        hold("fsync", &held);
    int (*real)(int) = dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

static void renamed(int folder, const char* path)
{
    static int held;
    if (folder == AT_FDCWD) {
        const char* heldFolder = getenv("WRITE_HOLD_DIR");
        const char* slash = strrchr(path, '/');
        if (!heldFolder || !slash || (size_t)(slash - path) != strlen(heldFolder)
            || strncmp(path, heldFolder, (size_t)(slash - path)) != 0)
            return;
    } else if (!inHeldFolder(folder, 1)) {
        return;
    }
    hold("renamed", &held);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    int (*real)(int, const char*, int, const char*) = dlsym(RTLD_NEXT, "renameat");
    const int result = real(fromFolder, from, toFolder, to);
    if (result == 0)
        renamed(toFolder, to);
    return result;
}

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "rename");
    const int result = real(from, to);
    if (result == 0)
        renamed(AT_FDCWD, to);
    return result;
}
