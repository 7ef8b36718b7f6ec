// Another program run beside this one, fed through its standard input or heard through its
// standard output, and a temporary file for it to read: how grobulant-render hands its frames
// and sound to ffmpeg and runs a video in several processes of its own; an environment
// variable the programs it starts inherit; the processors it may use and the processor time
// it has used, which its benchmark reports; and the heap made
// ready for the driver's textures before loading. POSIX underneath on Linux
// (process_posix.cpp), the Win32 process calls on Windows (process_win32.cpp).
#pragma once
#include <cstddef>
#include <cstdio>

struct PlatformProcess;

// 1 when the program is on PATH (as program.exe on Windows).
int platformFindProgram(const char* program);
// Starts args[0], looked up on PATH, with the null-terminated args; what is written to the
// returned stream is its standard input. A write to it after the program has gone fails
// instead of ending this process. Null on failure, with the system's error code in *error.
FILE* platformStartWriting(const char* const* args, PlatformProcess** process, int* error);
// The same, except that what the program writes to its standard output comes out of the
// returned stream; its standard input is this process's.
FILE* platformStartReading(const char* const* args, PlatformProcess** process, int* error);
// Waits for the program to end: its exit status, or -1 when it was killed.
int platformWaitProcess(PlatformProcess* process);
// A new, empty temporary file opened for binary writing, whose name ends in suffix; its name
// goes to path. Null on failure, with the system's error code in *error.
FILE* platformTemporaryFile(const char* suffix, char* path, size_t size, int* error);
// Sets the environment variable `name` to value for this process and every program it starts
// from now on, unless it is set already (the user's setting wins).
void platformSetEnvironmentDefault(const char* name, const char* value);
// The processors this process may run on (fewer than the machine's under taskset or an
// affinity mask); at least 1.
int platformProcessorCount();
// Processor milliseconds this whole process has used so far, every thread's user and system
// time together.
double platformProcessorMilliseconds();
// Before the assets are built: lets the memory the driver keeps textures in come in large
// pages where the system offers them. Nothing changes in what the program does or draws.
void platformPrepareHeap();
