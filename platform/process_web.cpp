// Processes in a web page (the browser's back end): a page starts no other program, so there
// is no ffmpeg to hand a video to; temporary files live in the program's own file system.
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int platformFindProgram(const char* program)
{
    return 0;
}

FILE* platformStartWriting(const char* const* args, PlatformProcess** process, int* error)
{
    *error = ENOSYS;
    return nullptr;
}

FILE* platformStartReading(const char* const* args, PlatformProcess** process, int* error)
{
    *error = ENOSYS;
    return nullptr;
}

int platformWaitProcess(PlatformProcess* process)
{
    return -1;
}

FILE* platformTemporaryFile(const char* suffix, char* path, size_t size, int* error)
{
    std::snprintf(path, size, "/tmp/grobulant-XXXXXX%s", suffix);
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

// A page runs no processes of its own, so a video is never split into parts here.
int platformProcessorCount()
{
    return 1;
}

// The page has one thread, so the processor time it used is at most the time that passed;
// the browser tells a page no more than that.
double platformProcessorMilliseconds()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The browser's WebGL keeps textures in its own process: nothing to prepare here.
void platformPrepareHeap() {}
