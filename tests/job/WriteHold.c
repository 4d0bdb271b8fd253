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
 *                       into this folder; with "unnamed": after an unnamed
 *                       file is made in it; with "named": after a name is
 *                       first given in it (a create, a link, a rename);
 *   WRITE_HOLD_AT       one of those steps, or several separated by commas;
 *   WRITE_HOLD_NO_TMPFILE  unnamed files (O_TMPFILE) fail as where the file
 *                       system has none;
 *   WRITE_HOLD_REFUSE_CREATE  a create of a named file fails with EPERM, as a
 *                       file server may refuse one its kernel side allowed;
 *   WRITE_HOLD_NO_NOREPLACE  renameat2() with RENAME_NOREPLACE fails with
 *                       EINVAL, as where the file system has no such rename;
 *   WRITE_HOLD_PLANT    a file name: the first name a create, a link and a
 *                       rename each would give in WRITE_HOLD_DIR, if not this
 *                       one, is taken just before by a file of the user's
 *                       holding "planted\n";
 *   WRITE_HOLD_PLANTED  a file each planted name is added to, a line each. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Whether `step` is one of the comma-separated steps in `list`. */
static int listed(const char* list, const char* step)
{
    const size_t length = strlen(step);
    for (const char* at = list; at && *at;) {
        const char* end = strchr(at, ',');
        const size_t n = end ? (size_t)(end - at) : strlen(at);
        if (n == length && strncmp(at, step, n) == 0)
            return 1;
        at = end ? end + 1 : NULL;
    }
    return 0;
}

static void hold(const char* step, int* done)
{
    const char* control = getenv("WRITE_HOLD_FD");
    const char* at = getenv("WRITE_HOLD_AT");
    if (!control || *done || (strcmp(step, "open") != 0 && !listed(at, step)))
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

/* After a name was given in the held folder. */
static void named(void)
{
    static int held;
    hold("named", &held);
}

/* Whether the folder `folder` (or the current one) holds `path`, a name in it. */
static int heldName(int folder, const char* path)
{
    if (folder != AT_FDCWD)
        return !strchr(path, '/') && inHeldFolder(folder, 1);
    const char* heldFolder = getenv("WRITE_HOLD_DIR");
    const char* slash = strrchr(path, '/');
    return heldFolder && slash && (size_t)(slash - path) == strlen(heldFolder)
        && strncmp(path, heldFolder, (size_t)(slash - path)) == 0;
}

static int plantedCreate, plantedLink, plantedRename;

static void plant(int folder, const char* path, int* done)
{
    const char* spared = getenv("WRITE_HOLD_PLANT");
    if (!spared || *done || !heldName(folder, path))
        return;
    const char* slash = strrchr(path, '/');
    if (strcmp(slash ? slash + 1 : path, spared) == 0)
        return;
    *done = 1;
    const int saved = errno;
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
    const int fd = real(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (write(fd, "planted\n", 8) != 8)
            unlinkat(folder, path, 0);
        close(fd);
        const char* list = getenv("WRITE_HOLD_PLANTED");
        const int listed = list ? real(AT_FDCWD, list, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
        if (listed >= 0) {
            const char* name = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
            if (write(listed, name, strlen(name)) < 0 || write(listed, "\n", 1) < 0)
                unlinkat(AT_FDCWD, list, 0);
            close(listed);
        }
    }
    errno = saved;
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
    if (getenv("WRITE_HOLD_REFUSE_CREATE") && (flags & O_TMPFILE) != O_TMPFILE && (flags & O_CREAT)) {
        errno = EPERM;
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
    if (folder != NO_FOLDER && (flags & O_CREAT))
        plant(folder, path, &plantedCreate);
    int fd;
    if (folder == NO_FOLDER) {
        int (*real)(const char*, int, ...) = dlsym(RTLD_NEXT, symbol);
        fd = real(path, flags, mode);
    } else {
        int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, symbol);
        fd = real(folder, path, flags, mode);
    }
    if (fd >= 0 && (flags & O_TMPFILE) == O_TMPFILE && inHeldFolder(fd, 0)) {
        static int held;
        hold("unnamed", &held);
    } else if (fd >= 0 && (flags & O_CREAT) && inHeldFolder(fd, 0)) {
        named();
    }
    return fd;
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
    if (!heldName(folder, path))
        return;
    named();
    hold("renamed", &held);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    plant(toFolder, to, &plantedRename);
    int (*real)(int, const char*, int, const char*) = dlsym(RTLD_NEXT, "renameat");
    const int result = real(fromFolder, from, toFolder, to);
    if (result == 0)
        renamed(toFolder, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if (getenv("WRITE_HOLD_NO_NOREPLACE") && (flags & RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    plant(toFolder, to, &plantedRename);
    int (*real)(int, const char*, int, const char*, unsigned int) = dlsym(RTLD_NEXT, "renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        renamed(toFolder, to);
    return result;
}

int rename(const char* from, const char* to)
{
    plant(AT_FDCWD, to, &plantedRename);
    int (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "rename");
    const int result = real(from, to);
    if (result == 0)
        renamed(AT_FDCWD, to);
    return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    plant(toFolder, to, &plantedLink);
    int (*real)(int, const char*, int, const char*, int) = dlsym(RTLD_NEXT, "linkat");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0 && heldName(toFolder, to))
        named();
    return result;
}
