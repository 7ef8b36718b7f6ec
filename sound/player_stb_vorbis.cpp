// The player's decoder through stb_vorbis (Debian's libstb-dev), for systems where
// libvorbisfile has no build (Windows). stb_vorbis reads one logical stream, so the chain is
// cut into its links here first: a link starts at a page that begins a logical stream (its
// BOS flag set) after pages that did not. Each link is opened on its own byte range when it
// is read; only the table of links stays between reads.
#include "sound/player_vorbis.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb_vorbis.h>

// Frames one read may give at most; the player asks for fewer.
static const int maxReadFrames = 4096;

struct StbLink {
    int64_t offset, size; // bytes of `data`
    int64_t start;        // first frame of the link in the chain
    PlayerVorbisLink info;
};

struct PlayerVorbis {
    const unsigned char* data;
    std::vector<StbLink> links;
    int current;          // the link being read; links.size() past the end
    stb_vorbis* decoder;  // open on the current link, or null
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
            links.push_back(StbLink{page, length - page, 0, {}});
        }
        previousBegins = begins;
    }
    return links;
}

// ---- one link at a time --------------------------------------------------------------------------

static stb_vorbis* openLink(const PlayerVorbis* v, const StbLink& link)
{
    int error = 0;
    const int size = (int)std::min<int64_t>(link.size, INT32_MAX);
    return stb_vorbis_open_memory(v->data + link.offset, size, &error, nullptr);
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

// ---- the decoder -----------------------------------------------------------------------------------

static void stbClose(PlayerVorbis* v)
{
    closeDecoder(v);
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
        stb_vorbis* decoder = openLink(v, link);
        if (!decoder) {
            if (&link == &v->links.front())
                break;
            link.info = PlayerVorbisLink{0, 0, 0}; // refused by stbLink
            continue;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(decoder);
        const unsigned frames = stb_vorbis_stream_length_in_samples(decoder);
        link.info = PlayerVorbisLink{(int)std::min<unsigned>(info.sample_rate, 1 << 30),
                                     info.channels, frames == 0xffffffffu ? 0 : (int64_t)frames};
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
        const int64_t wanted = std::min<int64_t>({frames, maxReadFrames, l.info.frames - v->position});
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
    if (offset < 0 || offset > link.info.frames || !enterLink(v, index))
        return false;
    // The link's very end: nothing to decode, the next read moves on.
    if (offset == link.info.frames) {
        v->position = offset;
        return true;
    }
    if (!stb_vorbis_seek(v->decoder, (unsigned)offset))
        return false;
    v->position = offset;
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

const PlayerVorbisFunctions playerStbVorbis = {
    stbOpen, stbClose, stbLinkCount, stbLink, stbRead, stbSeek, stbTell,
};
