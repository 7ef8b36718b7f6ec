// The Ogg Vorbis decoder under the player: libvorbisfile where the system has a build of it
// (Linux), stb_vorbis where it has none (Windows). Both read a stream from memory as a chain
// of links, each with its own rate and channels, and number its frames end to end through the
// links. Nothing outside sound/player* uses this header.
#pragma once
#include <cstdint>

// A decoder's own state.
struct PlayerVorbis;

struct PlayerVorbisLink {
    int rate, channels;
    int64_t frames; // 0 when the link's length cannot be read
};

// What read answers besides a count of frames.
enum {
    PLAYER_VORBIS_END = 0,
    PLAYER_VORBIS_HOLE = -1,   // a gap in the data: the decoder has resynchronised, read on
    PLAYER_VORBIS_BROKEN = -2, // damage the decoder cannot get past
};

struct PlayerVorbisFunctions {
    // Opens the stream in `data` (valid until close); null if it is not Ogg Vorbis.
    PlayerVorbis* (*open)(const unsigned char* data, int64_t length);
    void (*close)(PlayerVorbis* v);
    int (*linkCount)(PlayerVorbis* v);
    // false when the link's headers cannot be read.
    bool (*link)(PlayerVorbis* v, int index, PlayerVorbisLink* link);
    // Up to `frames` frames from the position: *pcm holds one pointer per channel (at least
    // the link's first two), valid until the next call; *link is the link they belong to.
    long (*read)(PlayerVorbis* v, float*** pcm, int frames, int* link);
    // Puts the decoder at frame `frame` of the whole chain; false when it cannot be placed.
    bool (*seek)(PlayerVorbis* v, int64_t frame);
    // The frame the next read starts at, negative when the decoder does not know.
    int64_t (*tell)(PlayerVorbis* v);
};

extern const PlayerVorbisFunctions playerVorbisfile; // not in a portable build
// Whether every codebook of every logical stream's setup header in `data` fills its Huffman
// tree (or has a single used entry), as playerVorbisfile requires of a stream it opens;
// stb_vorbis plays the others. Not in a portable build.
bool playerVorbisTreesFull(const unsigned char* data, int64_t length);
extern const PlayerVorbisFunctions playerStbVorbis;
// Whether every link's setup header in `data` has codebooks stb_vorbis decodes soundly, as
// playerStbVorbis requires of a link it opens (libvorbisfile plays the others). For the
// differential fuzz target.
bool playerStbCodebooksFit(const unsigned char* data, int64_t length);
// Of a stream open on playerStbVorbis, how link `index` is laid out; false when there is no
// such link. For the tests, the differential fuzz target and bench-portable_decoders.
struct PlayerStbLinkLayout {
    // A seek is placed by stb_vorbis's own search of the pages (else by decoding from the
    // link's start, which takes as long as decoding up to the frame).
    bool seeksByPages;
    // The granule position of the link's first frame: 0 as an encoder writes a link whole,
    // more for one cut from a longer stream, less for one whose start is to be trimmed (which
    // libvorbis trims and stb_vorbis decodes).
    int64_t firstGranule;
};
bool playerStbLinkLayout(PlayerVorbis* v, int index, PlayerStbLinkLayout* layout);
// The decoder new streams open with; the tests set it to compare the two.
extern const PlayerVorbisFunctions* playerVorbis;
