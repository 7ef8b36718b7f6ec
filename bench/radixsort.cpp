// bench-radixsort: the sprite renderer's radix sort against std::stable_sort on the same float
// order (and std::sort for scale), at a cloud's 16384 records and at the 100000 limit. Keys
// are depths as a cloud around the target gives them, a few behind the eye. Goal: at least 3x
// faster than std::stable_sort at both sizes.
#include "geometry/radixsort.h"

#include "bench/compare.h"

#include <cmath>
#include <cstring>
#include <random>

// Float order with -0.0 below +0.0, the order the radix sort promises.
static bool before(const SortRecord& a, const SortRecord& b)
{
    return a.key < b.key || (a.key == b.key && std::signbit(a.key) && !std::signbit(b.key));
}

int main()
{
    std::mt19937 random(138);
    std::normal_distribution<float> depth(1.0f, 0.4f);
    for (int n : {16384, spriteLimit}) {
        std::vector<SortRecord> input(n), reference(n), unstable(n);
        for (int i = 0; i < n; i++)
            input[i] = {depth(random), i};
        const int repeats = n < 50000 ? 301 : 61;

        const double ours = medianSeconds(
            repeats, [&] { std::copy(input.begin(), input.end(), sortRecords); },
            [&] { zintRadixsort(n); });
        const double stable = medianSeconds(
            repeats, [&] { reference = input; },
            [&] { std::stable_sort(reference.begin(), reference.end(), before); });
        const double plain = medianSeconds(
            repeats, [&] { unstable = input; },
            [&] { std::sort(unstable.begin(), unstable.end(), before); });

        bool keysAgree = true;
        for (int i = 0; i < n; i++)
            keysAgree &= std::memcmp(&unstable[i].key, &sortRecords[i].key, sizeof(float)) == 0;
        char a[32];
        std::printf("std::sort, %d records: %s (%.1fx ours; unstable, keys %s)\n", n,
                    formatSeconds(plain, a, sizeof a), plain / ours,
                    keysAgree ? "agree" : "DIFFER");
        char what[64];
        std::snprintf(what, sizeof what, "zintRadixsort vs std::stable_sort, %d records", n);
        printCompare(what, ours, stable,
                     std::memcmp(sortRecords, reference.data(), n * sizeof(SortRecord)) == 0);
    }
    return 0;
}
