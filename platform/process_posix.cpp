// Programs fed through a pipe, and temporary files, on POSIX (the Linux back end).
#include "platform/process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

FILE* platformStartWriting(const char* const* args, PlatformProcess** process, int* error)
{
    // A pipe closed by a program that failed is a write error here, not a silent death.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) {
        *error = errno;
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, (char**)args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (failed) {
        close(fds[1]);
        *error = failed;
        return nullptr;
    }
    *process = new PlatformProcess{pid};
    return fdopen(fds[1], "wb");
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

double platformProcessorMilliseconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}
