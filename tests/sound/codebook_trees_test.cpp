// The setup header's codebooks as both decoders' guards read them, and the Huffman trees the
// Linux path refuses: libvorbis 1.3.7 opens a stream whose tree is not full and divides by
// zero when it seeks into it.
#include "sound/music.h"
#include "sound/player_vorbis.h"
#include "sound/player_vorbis_setup.h"

#include "../quiet_boxes.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bits packed as a setup header packs them: least significant first.
struct Bits {
    std::vector<unsigned char> bytes;
    size_t bit = 0;
    void put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; i++, bit++) {
            if (bit % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= (unsigned char)((value >> i & 1) << (bit % 8));
        }
    }
};

// A codebook of one length per entry (0: unused, which makes it sparse), no lookup table.
struct Book {
    int dimensions;
    std::vector<int> lengths;
};

void putBook(Bits& b, const Book& book)
{
    b.put(0x564342, 24);
    b.put(book.dimensions, 16);
    b.put((uint32_t)book.lengths.size(), 24);
    b.put(0, 1); // not ordered
    bool sparse = false;
    for (int length : book.lengths)
        sparse |= length == 0;
    b.put(sparse, 1);
    for (int length : book.lengths) {
        if (sparse)
            b.put(length != 0, 1);
        if (length)
            b.put(length - 1, 5);
    }
    b.put(0, 4); // no lookup table
}

Bits setupStart(int books)
{
    Bits b;
    b.put(5, 8);
    for (char c : std::string("vorbis"))
        b.put((unsigned char)c, 8);
    b.put(books - 1, 8);
    return b;
}

const uint64_t fullTree = uint64_t(1) << 32;

TEST(CodebookTrees, CodeSpaceOfTheLengths)
{
    struct Case {
        const char* name;
        Book book;
        int used;
        uint64_t codeSpace;
    } cases[] = {
        {"full", {1, {1, 2, 3, 3}}, 4, fullTree},
        {"underfull", {1, {1, 2, 3}}, 3, fullTree - (fullTree >> 3)},
        {"overfull", {1, {1, 1, 2}}, 3, fullTree + (fullTree >> 2)},
        {"one used entry", {1, {0, 4, 0}}, 1, fullTree >> 4},
        {"sparse and full", {2, {2, 0, 1, 2}}, 3, fullTree},
        {"32-bit codewords", {1, {1, 32, 32}}, 3, (fullTree >> 1) + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bits b = setupStart(1);
        putBook(b, c.book);
        const auto books = playerVorbisCodebooks(b.bytes.data(), b.bytes.size());
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0].dimensions, c.book.dimensions);
        EXPECT_EQ(books[0].entries, (int)c.book.lengths.size());
        EXPECT_EQ(books[0].usedEntries, c.used);
        EXPECT_EQ(books[0].codeSpace, c.codeSpace);
        EXPECT_EQ(books[0].lookup, 0);
    }
}

// Runs of lengths, and a lookup table the walk must step over to reach the next codebook.
TEST(CodebookTrees, OrderedLengthsAndLookupTables)
{
    Bits b = setupStart(3);
    b.put(0x564342, 24);
    b.put(1, 16);
    b.put(4, 24);
    b.put(1, 1); // ordered, from length 1:
    b.put(0, 5);
    b.put(1, 3); // one of 1 bit (3 bits: four entries left)
    b.put(1, 2); // one of 2 bits
    b.put(2, 2); // two of 3 bits
    b.put(0, 4);
    // 81 entries of 2 dimensions: a table of 9 values (9 * 9 = 81), 4 bits each.
    b.put(0x564342, 24);
    b.put(2, 16);
    b.put(81, 24);
    b.put(0, 1);
    b.put(0, 1);
    for (int i = 0; i < 81; i++)
        b.put(i == 0 ? 0 : 6, 5); // 1 bit, then 80 of 7 bits: underfull
    b.put(1, 4);
    b.put(0, 32);
    b.put(0, 32);
    b.put(3, 4);
    b.put(0, 1);
    b.put(0xffffffff, 32); // the 9 values
    b.put(0xf, 4);
    putBook(b, {1, {1, 1}});
    const auto books = playerVorbisCodebooks(b.bytes.data(), b.bytes.size());
    ASSERT_EQ(books.size(), 3u);
    EXPECT_EQ(books[0].usedEntries, 4);
    EXPECT_EQ(books[0].codeSpace, fullTree);
    EXPECT_EQ(books[1].lookup, 1);
    EXPECT_EQ(books[1].values, 9);
    EXPECT_EQ(books[1].codeSpace, (fullTree >> 1) + 80 * (fullTree >> 7));
    EXPECT_EQ(books[2].entries, 2);
    EXPECT_EQ(books[2].codeSpace, fullTree);
}

TEST(CodebookTrees, NoSetupHeaderHasNoCodebooks)
{
    const std::string comment = "\x03vorbis";
    EXPECT_TRUE(playerVorbisCodebooks((const unsigned char*)comment.data(), comment.size()).empty());
    EXPECT_TRUE(playerVorbisCodebooks(nullptr, 0).empty());
}

// What encoders write opens on both decoders.
TEST(CodebookTrees, OurFilesFillEveryTree)
{
    const std::string files[] = {
        std::string(GROBULANT_BUILD_DIR) + "/data/soundtrack.ogg",
        writeSine("trees-sine.ogg", 0.5, 440.0, 0.5),
        writeChain("trees-chain.ogg", {{0.3, 440.0, 0.5, 44100, 2}, {0.3, 220.0, 0.5, 22050, 1}}),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string bytes = readRaw(path);
        ASSERT_FALSE(bytes.empty());
        const auto* data = (const unsigned char*)bytes.data();
        EXPECT_TRUE(playerVorbisTreesFull(data, (int64_t)bytes.size()));
        for (const PlayerVorbisFunctions* f : {&playerVorbisfile, &playerStbVorbis}) {
            PlayerVorbis* v = f->open(data, (int64_t)bytes.size());
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(f->seek(v, 1000));
            f->close(v);
        }
    }
}

// The fuzzing find: codebook 26 of a short file with one length made longer, its checksums
// good. libvorbisfile opened it and died of SIGFPE at the first seek.
const std::string underfullPath =
    std::string(GROBULANT_SOURCE_DIR) +
    "/tests/fuzz/corpus/soundtrack/vorbisfile-codebook-tree-underfull";

TEST(CodebookTrees, AnUnderfullTreeIsRefusedOnTheLinuxPath)
{
    const std::string bytes = readRaw(underfullPath);
    ASSERT_FALSE(bytes.empty());
    const auto* data = (const unsigned char*)bytes.data();
    EXPECT_FALSE(playerVorbisTreesFull(data, (int64_t)bytes.size()));
    EXPECT_EQ(playerVorbisfile.open(data, (int64_t)bytes.size()), nullptr);
}

TEST(CodebookTrees, TheProductionRefusesAnUnderfullTreeAsAnUnknownFormat)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quietMessageBoxes();
    useDummyAudio();
    EXPECT_EXIT(
        {
            zintMusicStart(underfullPath.c_str(), 138.0f, 0);
            zintMusicSeek(1.0f);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^Unknown file format\n");
}

} // namespace
