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
