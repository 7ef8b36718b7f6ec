// Programs fed through a pipe, and temporary files, on Win32 (the Windows back end).
#include "platform/process.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdlib>

#include <string>

struct PlatformProcess {
    HANDLE handle;
};

int platformFindProgram(const char* program)
{
    char found[MAX_PATH];
    return SearchPathA(nullptr, program, ".exe", MAX_PATH, found, nullptr) > 0;
}

// One argument as the C runtime of the program started will split it again: in quotes when it
// holds a blank or a quote, a quote escaped, and backslashes doubled only before a quote.
static void appendArgument(std::string* line, const char* argument)
{
    std::string text = argument;
    if (!line->empty())
        *line += ' ';
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
        *line += text;
        return;
    }
    *line += '"';
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        *line += std::string(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        *line += c;
    }
    *line += std::string(2 * backslashes, '\\');
    *line += '"';
}

// Starts args[0] with one end of a new pipe as its standard input (reading: 0) or its
// standard output (1); the other end comes back as a stream.
static FILE* startWithPipe(const char* const* args, int childFd, PlatformProcess** process,
                           int* error)
{
    std::string line;
    for (const char* const* arg = args; *arg; arg++)
        appendArgument(&line, *arg);
    // Only the program's end is inherited; ours must not be, or the pipe would never end.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        *error = int(GetLastError());
        return nullptr;
    }
    HANDLE childEnd = childFd == 0 ? readEnd : writeEnd;
    HANDLE ourEnd = childFd == 0 ? writeEnd : readEnd;
    SetHandleInformation(ourEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childFd == 0 ? childEnd : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = childFd == 1 ? childEnd : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &started);
    CloseHandle(childEnd);
    if (!ok) {
        *error = int(GetLastError());
        CloseHandle(ourEnd);
        return nullptr;
    }
    CloseHandle(started.hThread);
    *process = new PlatformProcess{started.hProcess};
    int fd = _open_osfhandle(intptr_t(ourEnd), (childFd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    return _fdopen(fd, childFd == 0 ? "wb" : "rb");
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
    WaitForSingleObject(process->handle, INFINITE);
    DWORD status = DWORD(-1);
    GetExitCodeProcess(process->handle, &status);
    CloseHandle(process->handle);
    delete process;
    return int(status);
}

FILE* platformTemporaryFile(const char* suffix, char* path, size_t size, int* error)
{
    char folder[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder)) {
        *error = int(GetLastError());
        return nullptr;
    }
    // A name nobody else holds: made with CREATE_NEW, so a clash is seen, and another tried.
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        snprintf(path, size, "%sgrobulant-%lu-%u%s", folder, GetCurrentProcessId(),
                 unsigned(GetTickCount()) + attempt, suffix);
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return _fdopen(_open_osfhandle(intptr_t(file), _O_WRONLY | _O_BINARY), "wb");
        if (GetLastError() != ERROR_FILE_EXISTS) {
            *error = int(GetLastError());
            return nullptr;
        }
    }
    *error = int(ERROR_FILE_EXISTS);
    return nullptr;
}

void platformSetEnvironmentDefault(const char* name, const char* value)
{
    if (!getenv(name))
        _putenv_s(name, value);
}

int platformProcessorCount()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    int count = 0;
    for (; process; process &= process - 1)
        count++;
    return count;
}

double platformProcessorMilliseconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0.0;
    // Both counts are in units of 100 ns.
    auto ticks = [](FILETIME time) {
        return double((unsigned long long)time.dwHighDateTime << 32 | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

// The drivers met on Windows keep textures on the card or in their own memory: nothing here
// to prepare.
void platformPrepareHeap()
{
}
