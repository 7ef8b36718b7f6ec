// The player's decoder through stb_vorbis (Debian's libstb-dev), for systems where
// libvorbisfile has no build (Windows). stb_vorbis reads one logical stream, so the chain is
// cut into its links here first: a link starts at a page that begins a logical stream (its
// BOS flag set) after pages that did not. Each link is opened on its own byte range when it
// is read; only the table of links stays between reads.
#include "sound/player_vorbis.h"
#include "sound/player_vorbis_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb_vorbis.h>

// Frames one read may give at most; the player asks for fewer.
static const int maxReadFrames = 4096;
// NOTE: stb_vorbis 1.22 leaks its temporary memory when a setup header is damaged (found by
// fuzz-soundtrack-stb). Given a block of ours, it allocates nothing itself, and the block is
// freed whatever it left there. It starts at 256 KB (the soundtrack's link takes 200 KB) and
// grows fourfold while a link asks for more, up to 16 MB: each try parses the setup again, and
// a damaged header claiming huge codebooks made eight tries take seconds.
static const int firstArenaBytes = 256 << 10, largestArenaBytes = 16 << 20;

struct StbLink {
    int64_t offset, size; // bytes of `data`
    int64_t start;        // first frame of the link in the chain
    PlayerVorbisLink info;
    int64_t granuleBase;  // stb_vorbis's number for the link's first frame (see numberFrames)
    int64_t firstPosition; // the frame the link's first granule position names
    bool pagesInOrder;    // stb_vorbis's own seek may be used (see pagesInOrder)
};

struct PlayerVorbis {
    const unsigned char* data;
    std::vector<StbLink> links;
    int current;          // the link being read; links.size() past the end
    stb_vorbis* decoder;  // open on the current link, or null
    char* arena;          // the decoder's memory
    int arenaBytes;
    int64_t position;     // frames of the current link read so far
    float left[maxReadFrames], right[maxReadFrames];
    float* channels[2];
};

// ---- finding the links --------------------------------------------------------------------------

// The next page at or after `at`: its offset and whole size, or false at the end of the data.
// Bytes that are not a page are skipped, as a decoder resynchronises.
static bool nextPage(const unsigned char* data, int64_t length, int64_t at, int64_t* page,
                     int64_t* size)
{
    for (; at + 27 <= length; at++) {
        if (memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0)
            continue;
        const int segments = data[at + 26];
        if (at + 27 + segments > length)
            return false;
        int64_t body = 0;
        for (int i = 0; i < segments; i++)
            body += data[at + 27 + i];
        *page = at;
        *size = 27 + segments + body;
        return true;
    }
    return false;
}

// The byte ranges of the links, in order.
static std::vector<StbLink> findLinks(const unsigned char* data, int64_t length)
{
    std::vector<StbLink> links;
    bool previousBegins = false;
    int64_t page, size;
    for (int64_t at = 0; nextPage(data, length, at, &page, &size); at = page + size) {
        const bool begins = data[page + 5] & 0x02;
        if (begins && (!previousBegins || links.empty())) {
            if (!links.empty())
                links.back().size = page - links.back().offset;
            links.push_back(StbLink{page, length - page, 0, {}, 0, 0, false});
        }
        previousBegins = begins;
    }
    return links;
}

// ---- the page layout ------------------------------------------------------------------------------

// NOTE: stb_vorbis 1.22 seeks by bisecting the pages, and asserts (or without asserts goes
// astray) when they are not in order (found by fuzz-soundtrack-stb). Its seek is used only
// on a link whose pages follow one another with nothing between, all of one stream, their
// granule positions never going back: every file an encoder writes, also with bytes after
// its last page (left out of the link) or with a page spoiled inside (its bisection passes
// over a page whose checksum fails, and decoding reads the page as it reads every page).
// Any other link is placed by decoding from its start, which takes as long as decoding up
// to the frame.

static uint32_t little32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static int64_t granulePosition(const unsigned char* page)
{
    return (int64_t)((uint64_t)little32(page + 10) << 32 | little32(page + 6));
}

// The size of the link's bytes up to the end of its last whole page: what follows is no
// page and no part of the link.
static int64_t pagesEnd(const unsigned char* data, int64_t size)
{
    int64_t at = 0, end = 0, page, pageSize;
    while (nextPage(data, size, at, &page, &pageSize) && page + pageSize <= size)
        at = end = page + pageSize;
    return end;
}

static bool pagesInOrder(const unsigned char* data, int64_t size)
{
    int64_t at = 0, page, pageSize, granule = 0;
    while (at < size) {
        if (!nextPage(data, size, at, &page, &pageSize) || page != at || at + pageSize > size)
            return false;
        if (little32(data + at + 14) != little32(data + 14))
            return false;
        const int64_t position = granulePosition(data + at);
        if (position != -1) {
            if (position < granule)
                return false;
            granule = position;
        }
        at += pageSize;
    }
    return true;
}

// NOTE: stb_vorbis 1.22 numbers a link's frames by its granule positions once it has read the
// first page that sets one, but decodes from the link's first frame whatever that position
// says, and reports the last page's position as the link's length. A link cut from a longer
// stream (its positions starting past 0) then seemed longer than it decodes, and its seeks
// landed early by the difference (found in review: 441,000 frames with the positions moved
// 10 s on); and its seek to a frame up to that first position (and a little past it, where
// it starts from the link's start too) fails. Here the difference is found by decoding up to
// the end of the first page that sets a position, as the frames decoded so far against the
// position stb_vorbis then gives; every length and seek is moved by it, which numbers the
// frames as libvorbisfile does, and a seek into that first stretch is placed by decoding.
// Sets link->granuleBase and link->firstPosition.
static void numberFrames(stb_vorbis* decoder, const unsigned char* data, StbLink* link)
{
    int64_t at = 0, page, pageSize, end = -1, first = 0;
    for (; nextPage(data, link->size, at, &page, &pageSize); at = page + pageSize)
        if (first = granulePosition(data + page); first != 0 && first != -1) {
            end = page + pageSize;
            break;
        }
    int64_t frames = 0;
    for (unsigned read = stb_vorbis_get_file_offset(decoder); read < end;) {
        int channels;
        float** output;
        frames += stb_vorbis_get_frame_float(decoder, &channels, &output);
        const unsigned now = stb_vorbis_get_file_offset(decoder);
        if (now <= read)
            break; // the data ends or is damaged here
        read = now;
    }
    const int position = stb_vorbis_get_sample_offset(decoder);
    link->granuleBase = end < 0 || position < 0 ? 0 : position - frames;
    link->firstPosition = end < 0 ? 0 : first - link->granuleBase;
}

// How far past the first granule position stb_vorbis still seeks from the link's start: a
// quarter of the difference of its block sizes, at most (8192 - 64) / 4.
static const int startSlack = 2032;

// ---- the comment and setup headers ---------------------------------------------------------------

// NOTE: stb_vorbis 1.22 allocates and writes the vendor and comment strings of the comment
// header by the lengths the header claims, also past the packet's end (its issues 1552, 1554,
// 1555, 1559; found by fuzz-soundtrack-stb). So the header is read here first, from where
// stb_vorbis reads it: the pages right after the identification header, which stb_vorbis
// takes as the first page's first 30 bytes of body. A packet goes on into the next page only
// when that page says it continues one; where it does not, stb_vorbis reads an end-of-packet
// mark (-1) as a byte of the packet and then the page's own bytes, so a length may come out
// of it near -16 M, which its arena takes (found in review: a 379-byte file wrote 16 MB before
// it). Such a header is refused whole, as is one with a page of no segments, where
// stb_vorbis reads the lacing value the page before left behind. The setup header after it is
// gathered the same way, for its codebooks (see codebooksFit).

// The comment and setup packets as stb_vorbis would gather them (cut short where the data
// ends); false when one runs into a page that does not continue it (or the setup packet
// starts on a page that says it continues one), or a page has no segments.
static bool headerPackets(const unsigned char* data, int64_t size,
                          std::vector<unsigned char> packets[2])
{
    if (size < 27)
        return true;
    int64_t at = 27 + data[26] + 30;
    int packet = 0;
    bool inside = false; // the last page ended inside a packet
    for (bool first = true; packet < 2 && at + 27 <= size && memcmp(data + at, "OggS", 4) == 0;
         first = false) {
        if (!first && inside != (bool)(data[at + 5] & 0x01))
            return false;
        const int segments = data[at + 26];
        if (segments == 0)
            return false;
        if (at + 27 + segments > size)
            break;
        int64_t body = at + 27 + segments;
        for (int i = 0; i < segments && packet < 2; i++) {
            const int lacing = data[at + 27 + i];
            const int64_t n = std::clamp<int64_t>(size - body, 0, lacing);
            packets[packet].insert(packets[packet].end(), data + body, data + body + n);
            body += lacing;
            inside = lacing == 255;
            packet += !inside;
        }
        at = body;
    }
    return true;
}

// NOTE: stb_vorbis 1.22 sizes a codebook's table of values as an int: four bytes times its
// entries times its dimensions, which wraps for a codebook claiming, say, 32768 entries of
// 65535 dimensions (a 21 KB setup header); the arena takes the negative size and the table
// is filled far past it (found in review). On x86 its count of the values (lookup1_values)
// happens to refuse that header first, as it converts an infinite float to an int, which
// x86 makes INT_MIN; where the conversion saturates (WebAssembly) nothing else stops it, and
// a table of entries times dimensions values wraps on every machine and is read past its
// end when the codebook decodes. No encoder writes a codebook whose table would not fit the
// largest arena, so such a setup header is refused: false for it, as for one whose count of
// values would convert a float beyond int range (undefined; the encoders' codebooks have at
// most 8 dimensions, that takes 31 or more). And one with a codeword of 31 or 32 bits: its
// search of a small codebook masks the bits as (1 << length) - 1, which overflows an int
// (undefined; found by fuzz-soundtrack-diff); libvorbisenc's codebooks, the soundtrack's
// among them, go to 22 bits, and libvorbisfile plays such a header. Anything stb_vorbis refuses on its own gives
// true.
static bool codebooksFit(const std::vector<unsigned char>& p)
{
    for (const PlayerVorbisCodebook& book : playerVorbisCodebooks(p.data(), p.size())) {
        if (book.longestCodeword >= 31)
            return false;
        if (book.lookup == 0 || book.lookup > 2)
            continue;
        if ((int64_t)book.entries * book.dimensions * (int64_t)sizeof(float) > largestArenaBytes)
            return false;
        if (book.entries == 0 || book.dimensions == 0)
            continue;
        // The powers lookup1_values converts to int, from its own first guess.
        const float guess = floorf(expf(logf((float)book.entries) / (float)book.dimensions));
        if (book.lookup == 1 && pow(guess + 1.0, book.dimensions) > INT32_MAX)
            return false;
    }
    return true;
}

// false when a length in the comment header reaches past the packet's end.
static bool commentLengthsFit(const std::vector<unsigned char>& p)
{
    // Anything but a comment header stb_vorbis refuses on its own.
    if (p.size() < 7 || p[0] != 3 || memcmp(&p[1], "vorbis", 6) != 0)
        return true;
    size_t at = 7;
    const auto field = [&](uint32_t* value) {
        if (at + 4 > p.size())
            return false;
        *value = little32(&p[at]);
        at += 4;
        return true;
    };
    uint32_t length, count;
    if (!field(&length) || length > p.size() - at)
        return false;
    at += length;
    if (!field(&count) || count > (p.size() - at) / 4)
        return false;
    for (uint32_t i = 0; i < count; i++) {
        if (!field(&length) || length > p.size() - at)
            return false;
        at += length;
    }
    return true;
}

// ---- one link at a time -------------------------------------------------------------------------

// A decoder on `link` in the arena; null if it will not open. No other decoder may be open.
static stb_vorbis* openLink(PlayerVorbis* v, const StbLink& link)
{
    const int size = (int)std::min<int64_t>(link.size, INT32_MAX);
    std::vector<unsigned char> headers[2];
    if (!headerPackets(v->data + link.offset, size, headers) || !commentLengthsFit(headers[0]) ||
        !codebooksFit(headers[1]))
        return nullptr;
    for (;;) {
        if (!v->arena) {
            v->arenaBytes = v->arenaBytes ? 4 * v->arenaBytes : firstArenaBytes;
            v->arena = (char*)malloc(v->arenaBytes);
            if (!v->arena)
                return nullptr;
        }
        stb_vorbis_alloc alloc = {v->arena, v->arenaBytes};
        int error = 0;
        stb_vorbis* decoder = stb_vorbis_open_memory(v->data + link.offset, size, &error, &alloc);
        if (decoder || error != VORBIS_outofmem || v->arenaBytes >= largestArenaBytes)
            return decoder;
        free(v->arena);
        v->arena = nullptr;
    }
}

static void closeDecoder(PlayerVorbis* v)
{
    if (v->decoder)
        stb_vorbis_close(v->decoder);
    v->decoder = nullptr;
}

// Makes `index` the current link, opened at its start; false if it will not open.
static bool enterLink(PlayerVorbis* v, int index)
{
    closeDecoder(v);
    v->current = index;
    v->position = 0;
    if (index >= (int)v->links.size())
        return true;
    v->decoder = openLink(v, v->links[index]);
    return v->decoder != nullptr;
}

// ---- the decoder --------------------------------------------------------------------------------

static void stbClose(PlayerVorbis* v)
{
    closeDecoder(v);
    free(v->arena);
    delete v;
}

static PlayerVorbis* stbOpen(const unsigned char* data, int64_t length)
{
    PlayerVorbis* v = new (std::nothrow) PlayerVorbis{};
    if (!v)
        return nullptr;
    v->data = data;
    v->links = findLinks(data, length);
    v->channels[0] = v->left;
    v->channels[1] = v->right;
    // Every link's layout and length up front, as libvorbisfile reads them on opening; a
    // first link that does not open means this is no Ogg Vorbis stream at all.
    int64_t start = 0;
    for (StbLink& link : v->links) {
        link.start = start;
        link.size = pagesEnd(data + link.offset, link.size);
        stb_vorbis* decoder = openLink(v, link);
        if (!decoder) {
            if (&link == &v->links.front())
                break;
            link.info = PlayerVorbisLink{0, 0, 0}; // refused by stbLink
            continue;
        }
        link.pagesInOrder = pagesInOrder(data + link.offset, link.size);
        numberFrames(decoder, data + link.offset, &link);
        const stb_vorbis_info info = stb_vorbis_get_info(decoder);
        const unsigned last = stb_vorbis_stream_length_in_samples(decoder);
        const int64_t frames = last == 0xffffffffu ? 0 : (int64_t)last - link.granuleBase;
        link.info = PlayerVorbisLink{(int)std::min<unsigned>(info.sample_rate, 1 << 30),
                                     info.channels, std::max<int64_t>(frames, 0)};
        start += link.info.frames;
        stb_vorbis_close(decoder);
    }
    if (v->links.empty() || v->links.front().info.channels == 0 || !enterLink(v, 0)) {
        stbClose(v);
        return nullptr;
    }
    return v;
}

static int stbLinkCount(PlayerVorbis* v)
{
    return (int)v->links.size();
}

// NOTE: stb_vorbis 1.22 decodes the six-channel (5.1) files of the reference encoder into
// noise several times full scale (its issues 879 and 1594); such a link is refused rather
// than played.
static const int brokenChannels = 6;

static bool stbLink(PlayerVorbis* v, int index, PlayerVorbisLink* link)
{
    if (index < 0 || index >= (int)v->links.size())
        return false;
    const int channels = v->links[index].info.channels;
    if (channels == 0 || channels == brokenChannels)
        return false;
    *link = v->links[index].info;
    return true;
}

static long stbRead(PlayerVorbis* v, float*** pcm, int frames, int* link)
{
    while (v->current < (int)v->links.size()) {
        const StbLink& l = v->links[v->current];
        // Cut at the length the link announced, so that frames count the same way as seeks.
        const int64_t wanted =
            std::min<int64_t>({frames, maxReadFrames, l.info.frames - v->position});
        const int n = wanted > 0 && v->decoder
                          ? stb_vorbis_get_samples_float(v->decoder, 2, v->channels, (int)wanted)
                          : 0;
        if (n > 0) {
            // A mono link: the right channel repeats the left, as pcm must hold two.
            if (l.info.channels == 1)
                memcpy(v->right, v->left, sizeof(float) * n);
            v->position += n;
            *pcm = v->channels;
            *link = v->current;
            return n;
        }
        // The link's end, or damage in it: on with the next link.
        if (!enterLink(v, v->current + 1))
            return PLAYER_VORBIS_BROKEN;
    }
    return PLAYER_VORBIS_END;
}

static bool stbSeek(PlayerVorbis* v, int64_t frame)
{
    int index = 0;
    while (index + 1 < (int)v->links.size() && frame >= v->links[index + 1].start)
        index++;
    const StbLink& link = v->links[index];
    const int64_t offset = frame - link.start;
    if (offset < 0 || offset > link.info.frames)
        return false;
    // Within the open link the decoder seeks on its own; another link is opened first.
    if ((index != v->current || !v->decoder) && !enterLink(v, index))
        return false;
    // The link's very end: nothing to decode, the next read moves on.
    if (offset == link.info.frames) {
        v->position = offset;
        return true;
    }
    if (link.pagesInOrder && offset > link.firstPosition + startSlack) {
        if (!stb_vorbis_seek(v->decoder, (unsigned)(offset + link.granuleBase)))
            return false;
        v->position = offset;
        return true;
    }
    // From the link's start, decoding what lies before the frame: the decoder lands earlier
    // where the data ends earlier, and says so through tell.
    if (offset < v->position && !enterLink(v, index))
        return false;
    while (v->position < offset) {
        const int n = stb_vorbis_get_samples_float(
            v->decoder, 2, v->channels, (int)std::min<int64_t>(offset - v->position, maxReadFrames));
        if (n <= 0)
            break;
        v->position += n;
    }
    return true;
}

static int64_t stbTell(PlayerVorbis* v)
{
    if (v->current >= (int)v->links.size()) {
        const StbLink& last = v->links.back();
        return last.start + last.info.frames;
    }
    return v->links[v->current].start + v->position;
}

bool playerStbCodebooksFit(const unsigned char* data, int64_t length)
{
    for (const StbLink& link : findLinks(data, length)) {
        std::vector<unsigned char> headers[2];
        const int size = (int)std::min<int64_t>(link.size, INT32_MAX);
        if (headerPackets(data + link.offset, size, headers) && !codebooksFit(headers[1]))
            return false;
    }
    return true;
}

bool playerStbLinkLayout(PlayerVorbis* v, int index, PlayerStbLinkLayout* layout)
{
    if (index < 0 || index >= (int)v->links.size())
        return false;
    *layout = {v->links[index].pagesInOrder, v->links[index].granuleBase};
    return true;
}

const PlayerVorbisFunctions playerStbVorbis = {
    stbOpen, stbClose, stbLinkCount, stbLink, stbRead, stbSeek, stbTell,
};
