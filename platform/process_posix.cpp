// Programs fed through a pipe, and temporary files, on POSIX (the Linux back end).
#include "platform/process.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

struct PlatformProcess {
    pid_t pid;
};

int platformFindProgram(const char* program)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return 1;
        at = end + 1;
    }
    return 0;
}

// Starts args[0] with one end of a new pipe as its descriptor `childFd` (0: its standard
// input, 1: its standard output); the other end comes back as a stream.
static FILE* startWithPipe(const char* const* args, int childFd, PlatformProcess** process,
                           int* error)
{
    // A pipe closed by a program that failed is a write error here, not a silent death.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) {
        *error = errno;
        return nullptr;
    }
    const int childEnd = childFd == 0 ? fds[0] : fds[1];
    const int ourEnd = childFd == 0 ? fds[1] : fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, childFd);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, (char**)args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(childEnd);
    if (failed) {
        close(ourEnd);
        *error = failed;
        return nullptr;
    }
    *process = new PlatformProcess{pid};
    return fdopen(ourEnd, childFd == 0 ? "wb" : "rb");
}

FILE* platformStartWriting(const char* const* args, PlatformProcess** process, int* error)
{
    return startWithPipe(args, 0, process, error);
}

FILE* platformStartReading(const char* const* args, PlatformProcess** process, int* error)
{
    return startWithPipe(args, 1, process, error);
}

int platformWaitProcess(PlatformProcess* process)
{
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    delete process;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FILE* platformTemporaryFile(const char* suffix, char* path, size_t size, int* error)
{
    snprintf(path, size, "/tmp/grobulant-XXXXXX%s", suffix);
    int fd = mkstemps(path, int(std::string(suffix).size()));
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return fdopen(fd, "wb");
}

void platformSetEnvironmentDefault(const char* name, const char* value)
{
    setenv(name, value, 0);
}

int platformProcessorCount()
{
#if defined(__GLIBC__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

double platformProcessorMilliseconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// A software driver keeps each texture in a fresh allocation that it clears: some 140 MB at
// start-up, faulted in 4 KB at a time, which cost a third of the start-up on a virtual
// machine. The heap grows once by a reserve marked for transparent huge pages, and every
// allocation under 32 MB (every texture) is served from it: a fault per 2 MB instead.
// Under another allocator (a sanitizer's), or when the heap did not grow, nothing is marked.
void platformPrepareHeap()
{
#if defined(__GLIBC__)
    const int reserve = 768 << 20;
    const int probe = 16 << 20;      // larger than a fresh process's free top of the heap
    const int defaultTopPad = 128 << 10;
    const uintptr_t hugePage = (uintptr_t)2 << 20;
    if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TRIM_THRESHOLD, 1 << 30) ||
        !mallopt(M_TOP_PAD, reserve))
        return;
    const uintptr_t before = (uintptr_t)sbrk(0);
    void* volatile grown = malloc(probe);
    free(grown);
    mallopt(M_TOP_PAD, defaultTopPad);
    const uintptr_t top = (uintptr_t)sbrk(0);
    if (top < before + (uintptr_t)reserve)
        return;
    const uintptr_t from = (before + hugePage - 1) & ~(hugePage - 1);
    madvise((void*)from, top - from, MADV_HUGEPAGE);
#endif
}
