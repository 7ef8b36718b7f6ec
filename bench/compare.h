// Benchmark helpers: the median time of repeated runs, and the closing comparison line
// "compare: <what>: ours <time>, reference <time>, <ratio>x, <identical|DIFFERENT>".
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Median wall time in seconds of `repeats` calls of run(); prepare() runs untimed before each.
template <class Prepare, class Run>
double medianSeconds(int repeats, Prepare prepare, Run run)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; i++) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        times.push_back(std::chrono::duration<double>(elapsed).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall times in seconds of `repeats` calls each of ours() and reference(), taken in
// turns (the driver's speed drifts between long runs of one kind); prepare() runs untimed
// before every call.
template <class Prepare, class Ours, class Reference>
void medianSecondsInTurns(int repeats, Prepare prepare, Ours ours, Reference reference,
                          double* oursSeconds, double* referenceSeconds)
{
    std::vector<double> times[2];
    for (int i = 0; i < repeats; i++) {
        for (int which = 0; which < 2; which++) {
            prepare();
            const auto start = std::chrono::steady_clock::now();
            if (which == 0)
                ours();
            else
                reference();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            times[which].push_back(std::chrono::duration<double>(elapsed).count());
        }
    }
    for (std::vector<double>& t : times)
        std::sort(t.begin(), t.end());
    *oursSeconds = times[0][times[0].size() / 2];
    *referenceSeconds = times[1][times[1].size() / 2];
}

// Seconds as text with a unit that keeps three or four significant digits.
inline const char* formatSeconds(double seconds, char* text, size_t size)
{
    if (seconds >= 1.0)
        std::snprintf(text, size, "%.3f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, size, "%.3f ms", seconds * 1e3);
    else
        std::snprintf(text, size, "%.1f us", seconds * 1e6);
    return text;
}

inline void printCompare(const char* what, double ours, double reference, bool identical)
{
    char a[32], b[32];
    std::printf("compare: %s: ours %s, reference %s, %.1fx, %s\n", what,
                formatSeconds(ours, a, sizeof a), formatSeconds(reference, b, sizeof b),
                reference / ours, identical ? "identical" : "DIFFERENT");
    std::fflush(stdout);
}
