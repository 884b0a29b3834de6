/* A fault injector for file writes, loaded with LD_PRELOAD (or linked into a
 * test): it makes chosen calls fail with a chosen errno.
 *
 * Configured from the environment, read again whenever it changes:
 *   RSDP_FAULT_CALLS  which calls count, comma-separated, or "all": write,
 *                     pwrite, fsync, fdatasync, rename, renameat, linkat, link,
 *                     close, ftruncate (renameat covers renameat2, pwrite
 *                     pwrite64, ftruncate ftruncate64); unlink and unlinkat
 *                     count only when named, not with "all"
 *   RSDP_FAULT_PATH   a shell pattern (fnmatch, '*' also matches '/') that the
 *                     call's file must match: an argument's path for rename,
 *                     link and unlink calls (either of the two), the descriptor's
 *                     path from /proc/self/fd for the others. A file opened
 *                     with O_TMPFILE or unlinked shows as "<dir>/#<inode>
 *                     (deleted)" or "<path> (deleted)". Unset: every file.
 *   RSDP_FAULT_ERRNO  the error to give: a name (ENOSPC, EIO, EFBIG, ...) or
 *                     a number; or KILL: the process is killed (SIGKILL) in
 *                     place of the call, as a crash or power cut at that
 *                     point would end it; or SIGTERM, SIGINT or SIGHUP: that
 *                     signal is sent to the process in place of the call,
 *                     and the call is then made (as a signal that arrives
 *                     just then). Unset: no call fails, calls are only
 *                     counted.
 *   RSDP_FAULT_NTH    fail only the Nth counted call (from 1), or those of a
 *                     comma-separated list ("1,3"); unset or 0: every one.
 *   RSDP_FAULT_LOG    a file to which each counted call appends a line
 *                     "<n> <call> <path>", with " FAILED <errno>" when it was
 *                     made to fail.
 * A failed close still closes the descriptor, as close() does on error; the
 * other calls do nothing when they fail. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum Call { C_WRITE, C_PWRITE, C_FSYNC, C_FDATASYNC, C_RENAME, C_RENAMEAT, C_LINKAT, C_LINK,
            C_CLOSE, C_FTRUNCATE, C_UNLINK, C_UNLINKAT, C_COUNT };
static const char* const callNames[C_COUNT] = {"write", "pwrite", "fsync", "fdatasync",
                                               "rename", "renameat", "linkat", "link",
                                               "close", "ftruncate", "unlink", "unlinkat"};

static struct {
    char signature[4096]; /* the environment that the fields below were read from */
    int selected[C_COUNT];
    char pattern[2048];
    int error;
    int kill; /* RSDP_FAULT_ERRNO=KILL */
    int signal; /* RSDP_FAULT_ERRNO=SIGTERM, SIGINT or SIGHUP */
    long nth[16]; /* ends at the first 0 */
    char log[2048];
    long counted;
} config;

static volatile int configLock;

static const struct { const char* name; int value; } errnoNames[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"EACCES", EACCES}, {"EPERM", EPERM},
    {"EDQUOT", EDQUOT}, {"EROFS", EROFS}, {"EPIPE", EPIPE}, {"EINTR", EINTR},
    {"ENAMETOOLONG", ENAMETOOLONG}, {"EXDEV", EXDEV}, {"EMLINK", EMLINK}, {"EBUSY", EBUSY},
    {"ENOENT", ENOENT}, {"EEXIST", EEXIST}, {"EINVAL", EINVAL}, {"EBADF", EBADF}};

static const char* envOr(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

static int parseErrno(const char* text)
{
    size_t i;
    if (!*text)
        return 0;
    for (i = 0; i < sizeof errnoNames / sizeof errnoNames[0]; ++i)
        if (strcmp(text, errnoNames[i].name) == 0)
            return errnoNames[i].value;
    return atoi(text);
}

/* Reads the environment again when it differs from the last reading; the
 * count starts again with it. */
static void refresh(void)
{
    char signature[sizeof config.signature];
    snprintf(signature, sizeof signature, "%s|%s|%s|%s|%s", envOr("RSDP_FAULT_CALLS"),
             envOr("RSDP_FAULT_PATH"), envOr("RSDP_FAULT_ERRNO"), envOr("RSDP_FAULT_NTH"),
             envOr("RSDP_FAULT_LOG"));
    if (strcmp(signature, config.signature) == 0)
        return;
    strcpy(config.signature, signature);
    const char* calls = envOr("RSDP_FAULT_CALLS");
    for (int c = 0; c < C_COUNT; ++c) {
        const char* at = calls;
        const size_t length = strlen(callNames[c]);
        config.selected[c] = strcmp(calls, "all") == 0 && c != C_UNLINK && c != C_UNLINKAT;
        while (!config.selected[c] && (at = strstr(at, callNames[c])) != NULL) {
            const int starts = at == calls || at[-1] == ',';
            const int ends = at[length] == '\0' || at[length] == ',';
            config.selected[c] = starts && ends;
            at += length;
        }
    }
    snprintf(config.pattern, sizeof config.pattern, "%s", envOr("RSDP_FAULT_PATH"));
    const char* how = envOr("RSDP_FAULT_ERRNO");
    config.kill = strcmp(how, "KILL") == 0;
    config.signal = strcmp(how, "SIGTERM") == 0 ? SIGTERM
                    : strcmp(how, "SIGINT") == 0 ? SIGINT
                    : strcmp(how, "SIGHUP") == 0 ? SIGHUP : 0;
    config.error = config.kill || config.signal ? 0 : parseErrno(how);
    const char* nth = envOr("RSDP_FAULT_NTH");
    memset(config.nth, 0, sizeof config.nth);
    for (int i = 0; i < 15 && *nth; ++i) {
        char* end = NULL;
        config.nth[i] = strtol(nth, &end, 10);
        nth = *end == ',' ? end + 1 : "";
    }
    snprintf(config.log, sizeof config.log, "%s", envOr("RSDP_FAULT_LOG"));
    config.counted = 0;
}

static void* real(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

static void fdPath(int fd, char* out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

/* The path of a file named relative to a directory descriptor. */
static void atPath(int dirfd, const char* path, char* out, size_t size)
{
    if (path[0] == '/' || dirfd == AT_FDCWD) {
        snprintf(out, size, "%s", path);
        return;
    }
    fdPath(dirfd, out, size);
    const size_t used = strlen(out);
    snprintf(out + used, size - used, "/%s", path);
}

static void appendLog(long n, enum Call call, const char* path, int error)
{
    char line[4200];
    const int length = snprintf(line, sizeof line, error ? "%ld %s %s FAILED %d\n" : "%ld %s %s\n",
                                n, callNames[call], path, error);
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, config.log,
                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const size_t size = length < 0 ? 0 : length < (int)sizeof line ? (size_t)length : sizeof line - 1;
    if (syscall(SYS_write, fd, line, size) < 0) {
        /* nothing to be done about a lost log line */
    }
    syscall(SYS_close, fd);
}

/* The errno that this call is to fail with, or 0. */
static int decide(enum Call call, const char* path, const char* otherPath)
{
    const int saved = errno;
    int error = 0;
    int raiseAfter = 0;
    while (__sync_lock_test_and_set(&configLock, 1))
        ;
    refresh();
    if (config.selected[call]
        && (!config.pattern[0] || fnmatch(config.pattern, path, 0) == 0
            || (otherPath && fnmatch(config.pattern, otherPath, 0) == 0))) {
        const long n = ++config.counted;
        int chosen = config.nth[0] <= 0;
        for (int i = 0; !chosen && config.nth[i] > 0; ++i)
            chosen = config.nth[i] == n;
        if (config.error && chosen)
            error = config.error;
        if (config.log[0])
            appendLog(n, call, path, error);
        if (config.kill && chosen)
            syscall(SYS_kill, (long)getpid(), (long)SIGKILL);
        if (config.signal && chosen)
            raiseAfter = config.signal;
    }
    __sync_lock_release(&configLock);
    /* Outside the lock: the handler may make counted calls itself. */
    if (raiseAfter)
        syscall(SYS_kill, (long)getpid(), (long)raiseAfter);
    errno = saved;
    return error;
}

static int decideFd(enum Call call, int fd)
{
    char path[2048];
    const int saved = errno;
    fdPath(fd, path, sizeof path);
    errno = saved;
    return decide(call, path, NULL);
}

#define FAIL_IF(decision, value) \
    do { const int e_ = (decision); if (e_) { errno = e_; return (value); } } while (0)

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*next)(int, const void*, size_t);
    if (!next)
        next = (ssize_t(*)(int, const void*, size_t))real("write");
    FAIL_IF(decideFd(C_WRITE, fd), -1);
    return next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static ssize_t (*next)(int, const void*, size_t, off_t);
    if (!next)
        next = (ssize_t(*)(int, const void*, size_t, off_t))real("pwrite");
    FAIL_IF(decideFd(C_PWRITE, fd), -1);
    return next(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static ssize_t (*next)(int, const void*, size_t, off64_t);
    if (!next)
        next = (ssize_t(*)(int, const void*, size_t, off64_t))real("pwrite64");
    FAIL_IF(decideFd(C_PWRITE, fd), -1);
    return next(fd, data, size, offset);
}

int fsync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))real("fsync");
    FAIL_IF(decideFd(C_FSYNC, fd), -1);
    return next(fd);
}

int fdatasync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))real("fdatasync");
    FAIL_IF(decideFd(C_FDATASYNC, fd), -1);
    return next(fd);
}

int ftruncate(int fd, off_t length)
{
    static int (*next)(int, off_t);
    if (!next)
        next = (int (*)(int, off_t))real("ftruncate");
    FAIL_IF(decideFd(C_FTRUNCATE, fd), -1);
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static int (*next)(int, off64_t);
    if (!next)
        next = (int (*)(int, off64_t))real("ftruncate64");
    FAIL_IF(decideFd(C_FTRUNCATE, fd), -1);
    return next(fd, length);
}

int close(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))real("close");
    const int error = decideFd(C_CLOSE, fd);
    const int done = next(fd);
    FAIL_IF(error, -1);
    return done;
}

int rename(const char* from, const char* to)
{
    static int (*next)(const char*, const char*);
    if (!next)
        next = (int (*)(const char*, const char*))real("rename");
    FAIL_IF(decide(C_RENAME, to, from), -1);
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static int (*next)(int, const char*, int, const char*);
    char fromPath[2048], toPath[2048];
    if (!next)
        next = (int (*)(int, const char*, int, const char*))real("renameat");
    atPath(fromDir, from, fromPath, sizeof fromPath);
    atPath(toDir, to, toPath, sizeof toPath);
    FAIL_IF(decide(C_RENAMEAT, toPath, fromPath), -1);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static int (*next)(int, const char*, int, const char*, unsigned);
    char fromPath[2048], toPath[2048];
    if (!next)
        next = (int (*)(int, const char*, int, const char*, unsigned))real("renameat2");
    atPath(fromDir, from, fromPath, sizeof fromPath);
    atPath(toDir, to, toPath, sizeof toPath);
    FAIL_IF(decide(C_RENAMEAT, toPath, fromPath), -1);
    return next(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    static int (*next)(const char*, const char*);
    if (!next)
        next = (int (*)(const char*, const char*))real("link");
    FAIL_IF(decide(C_LINK, to, from), -1);
    return next(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static int (*next)(int, const char*, int, const char*, int);
    char fromPath[2048], toPath[2048];
    if (!next)
        next = (int (*)(int, const char*, int, const char*, int))real("linkat");
    atPath(fromDir, from, fromPath, sizeof fromPath);
    if (from[0] == '\0') /* AT_EMPTY_PATH: the descriptor's file itself */
        fdPath(fromDir, fromPath, sizeof fromPath);
    atPath(toDir, to, toPath, sizeof toPath);
    FAIL_IF(decide(C_LINKAT, toPath, fromPath), -1);
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static int (*next)(const char*);
    if (!next)
        next = (int (*)(const char*))real("unlink");
    FAIL_IF(decide(C_UNLINK, path, NULL), -1);
    return next(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    static int (*next)(int, const char*, int);
    char full[2048];
    if (!next)
        next = (int (*)(int, const char*, int))real("unlinkat");
    atPath(dir, path, full, sizeof full);
    FAIL_IF(decide(C_UNLINKAT, full, NULL), -1);
    return next(dir, path, flags);
}
