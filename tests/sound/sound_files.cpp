// Test support: files for the sound tests, written into a per-process temporary folder.
#include "sound_files.h"

#include "sound/vorbis_writer.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

// Empty until the first call of soundTempDir makes the folder; every file written here then goes
// into that one folder, so writing the same name twice replaces the earlier file.
static std::string tempDir;
// A fork copies this value and the exit handler into the child, where getpid gives a different
// number.
static pid_t tempDirOwner;

// Death tests exit in forked children; only the process that made the folder removes it.
static void removeTempDir()
{
    if (getpid() == tempDirOwner)
        std::filesystem::remove_all(tempDir);
}

const std::string& soundTempDir()
{
    if (tempDir.empty()) {
        std::string pattern = testing::TempDir() + "grobulant-sound-XXXXXX";
        // mkdtemp replaces the X's inside the buffer, so afterwards pattern holds the folder's
        // real name.
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        tempDir = pattern;
        tempDirOwner = getpid();
        std::atexit(removeTempDir);
    }
    return tempDir;
}

// A sine link written with the given stream serial.
static std::string writeLink(const std::string& path, const SineLink& link, int serial)
{
    // Rounded, not cut, so that a product just under a whole number loses no frame: 0.1 s at 44100
    // Hz gives 4410.
    long frames = std::lround(link.seconds * link.rate);
    std::vector<float> samples(frames * link.channels);
    for (long i = 0; i < frames; i++)
        for (int c = 0; c < link.channels; c++)
            samples[i * link.channels + c] =
                (float)(link.amplitude * std::sin(2 * M_PI * link.hz * i / link.rate));
    EXPECT_EQ(zintVorbisWriteSerial(path.c_str(), samples.data(), frames, link.channels,
                                    link.rate, 0.4f, serial),
              1);
    return path;
}

std::string writeSine(const char* name, double seconds, double hz, double amplitude, int rate,
                      int channels)
{
    return writeLink(soundTempDir() + "/" + name, {seconds, hz, amplitude, rate, channels}, 1);
}

std::string writeChain(const char* name, const std::vector<SineLink>& links)
{
    std::string chain;
    std::string part = soundTempDir() + "/link.ogg";
    // Each link overwrites link.ogg and is read back before the next is written. Serials count up
    // from 1, since the streams of a chained Ogg file must have different ones.
    for (size_t i = 0; i < links.size(); i++)
        chain += readRaw(writeLink(part, links[i], int(i) + 1));
    return writeRaw(name, chain);
}

std::string writeRaw(const char* name, const std::string& bytes)
{
    std::string path = soundTempDir() + "/" + name;
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readRaw(const std::string& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void useDummyAudio()
{
    // Must run before SDL opens its audio, which is when the variable is read; the 1 replaces a
    // value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The checksum of `page`, set in place by libogg's own function.
static void setPageChecksum(std::string& bytes, const OggPageSpan& page)
{
    ogg_page p;
    p.header = (unsigned char*)&bytes[page.offset];
    // Byte 26 counts the segment table's entries, one byte each, after the 27 fixed bytes.
    p.header_len = 27 + p.header[26];
    p.body = p.header + p.header_len;
    p.body_len = (long)page.size - p.header_len;
    ogg_page_checksum_set(&p);
}

std::string oggPage(int flags, long long granule, unsigned serial, unsigned sequence,
                    const std::vector<unsigned char>& lacing, const std::string& body)
{
    std::string page = "OggS";
    page += '\0';
    page += (char)flags;
    for (int i = 0; i < 8; i++)
        page += (char)((unsigned long long)granule >> (8 * i));
    // The third field, zero, keeps bytes 22 to 25 for the checksum, set once the page is complete.
    for (unsigned field : {serial, sequence, 0u})
        for (int i = 0; i < 4; i++)
            page += (char)(field >> (8 * i));
    page += (char)lacing.size();
    page.append(lacing.begin(), lacing.end());
    page += body;
    setPageChecksum(page, {0, page.size()});
    return page;
}

std::vector<OggPageSpan> oggPages(const std::string& bytes)
{
    std::vector<OggPageSpan> pages;
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        // The table's entries add up to the body's size: entries 255 and 10 give 27 + 2 + 265 =
        // 294 bytes. The walk ends at the first place without "OggS".
        const size_t segments = (unsigned char)bytes[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; i++)
            size += (unsigned char)bytes[at + 27 + i];
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}

std::string withGranulesMoved(std::string bytes, long long frames)
{
    for (const OggPageSpan& page : oggPages(bytes)) {
        unsigned char* field = (unsigned char*)&bytes[page.offset + 6];
        long long granule = 0;
        for (int i = 0; i < 8; i++)
            granule |= (long long)field[i] << (8 * i);
        // Header pages carry 0, and pages on which no packet ends carry -1; both stay as they are.
        // Moved by 1000, 44100 becomes 45100.
        if (granule <= 0)
            continue;
        granule += frames;
        for (int i = 0; i < 8; i++)
            field[i] = (unsigned char)(granule >> (8 * i));
        setPageChecksum(bytes, page);
    }
    return bytes;
}
