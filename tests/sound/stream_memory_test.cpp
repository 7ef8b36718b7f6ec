// Closing the soundtrack gives back everything its stream took: libvorbisfile's decoder state
// (freed only by ov_clear) and the player's links and resamplers. The sanitizer stage cannot
// watch this: libvorbisfile leaks on its own when a chained file's later link is broken, and
// since it has no frame pointers LeakSanitizer can only be told to ignore the whole library
// (tests/sanitize/lsan.supp), which would hide a forgotten ov_clear as well. So the plain build
// counts the heap instead.
#include "sound/music.h"

#include "sound_files.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>

static size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Opens on the offline output, seeks through the first second and a half analysing each
// place (which decodes), and closes.
static void openDecodeClose(const std::string& path)
{
    const float patternsPerMs = 138.0f / 16.0f / 60000.0f;
    zintMusicStart(path.c_str(), 138.0f, 0);
    for (int ms = 0; ms <= 1500; ms += 100) {
        zintMusicSeek(ms * patternsPerMs);
        zintMusicAnalyse();
    }
    zintMusicStop();
}

TEST(StreamMemory, ClosingGivesBackWhatOpeningAndDecodingTook)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps no mallinfo; LeakSanitizer watches instead";
#endif
    // A chained file: every link has its own decoder set-up and resampler.
    const std::string path = writeChain("memory.ogg", {{1.0, 110.0, 0.5, 22050, 1},
                                                       {1.0, 440.0, 0.5, 48000, 2}});
    zintMusicSetOffline(1);
    // The first run leaves what lives for the process (FFTW's plans and wisdom).
    openDecodeClose(path);
    const size_t before = heapInUse();
    for (int run = 0; run < 8; run++)
        openDecodeClose(path);
    const size_t after = heapInUse();
    zintMusicSetOffline(0);
    // One stream's decoder state alone is tens of kilobytes; allow the allocator's noise.
    EXPECT_LT(after, before + 2048) << "heap grew by " << (long)(after - before) << " bytes";
}
