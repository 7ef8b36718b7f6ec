// Differential fuzz target: the same Ogg Vorbis stream to libvorbisfile and to stb_vorbis
// (the Windows build's decoder, behind our layer), through the player's decoder interface.
// Both must open and refuse the same streams, see the same links (rate, channels, length),
// decode the same frames, and land seeks on the same frames, but for the differences listed
// in knownDifference, each with its reason; anything else is a finding.
//
// The audio pages' checksums are made good first, so that a changed byte reaches the
// decoders rather than making libogg drop its page (stb_vorbis reads the page whatever its
// checksum); where the bytes are still no clean run of pages (damage libogg and stb_vorbis
// resynchronise over each its own way) the decoders are only run, for the sanitizers, not
// compared.
#include "tests/fuzz/harness.h"

#include "sound/player_vorbis.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Frames decoded at most, and per seek, so that one input takes milliseconds; and for telling
// where a stream's audio ends.
const int64_t decodeFrames = 1 << 17, seekFrames = 256, endChecked = 1 << 21;
// The frames one packet's window spans at most: the largest block Vorbis allows.
const int64_t longestBlock = 8192;
// The frames at the end of the audio that damaged last packets may leave apart: a few blocks.
const int64_t lastBlocksApart = 4 * longestBlock;

uint32_t little32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// The page at `at`: its whole size, or 0 when no whole page starts there.
size_t pageSize(const std::vector<unsigned char>& b, size_t at)
{
    if (at + 27 > b.size() || memcmp(&b[at], "OggS", 4) != 0 || b[at + 4] != 0 ||
        at + 27 + b[at + 26] > b.size())
        return 0;
    size_t size = 27 + b[at + 26];
    for (int i = 0; i < b[at + 26]; i++)
        size += b[at + 27 + i];
    return at + size <= b.size() ? size : 0;
}

// Sets the checksum of every whole page past a link's headers by libogg's own function.
// true when the pages run from the first byte to the last with nothing between, each link
// (a run of pages of one serial) begins with a BOS page and numbers its pages from 0 on, and
// the header pages' checksums were good. NOTE: a header page is left as it is: libvorbis
// 1.3.7 divides by zero (SIGFPE, in ov_pcm_seek) on a setup header with a good checksum whose
// codebook lengths leave a tree underfull, which it refuses to build and stb_vorbis takes
// (the corpus file stb-resampling-from-a-high-rate-in-time with its checksums made good: one
// length changed in codebook 26). That would end every run; libogg drops a header page that
// fails its checksum, and such an input is not compared.
bool repairPages(std::vector<unsigned char>& b)
{
    bool clean = !b.empty();
    uint32_t serial = 0, sequence = 0;
    int packets = 0; // of the link, ended so far
    for (size_t at = 0; at < b.size();) {
        const size_t size = pageSize(b, at);
        if (!size) {
            clean = false;
            at++;
            continue;
        }
        const bool begins = b[at + 5] & 0x02;
        if (begins) {
            serial = little32(&b[at + 14]);
            sequence = 0;
            packets = 0;
        }
        const uint32_t written = little32(&b[at + 22]);
        ogg_page page;
        page.header = &b[at];
        page.header_len = 27 + b[at + 26];
        page.body = page.header + page.header_len;
        page.body_len = (long)(size - page.header_len);
        ogg_page_checksum_set(&page);
        if (packets < 3) { // the identification, comment and setup headers
            if (little32(&b[at + 22]) != written)
                clean = false;
            memcpy(&b[at + 22], &written, 4);
        }
        for (int i = 0; i < b[at + 26]; i++)
            packets += b[at + 27 + i] < 255;
        if ((at == 0 && !begins) || little32(&b[at + 14]) != serial ||
            little32(&b[at + 18]) != sequence)
            clean = false;
        sequence++;
        at += size;
    }
    return clean;
}

// Whether a page's granule position lies below one of an earlier page of its link (pages
// with no packet ending on them, -1, aside): the positions only grow in a stream as written,
// and each decoder reads the length and trims the end its own way from damaged ones.
bool granulesGoBack(const std::vector<unsigned char>& b)
{
    int64_t highest = -1;
    for (size_t at = 0, size; (size = pageSize(b, at)); at += size) {
        if (b[at + 5] & 0x02)
            highest = -1;
        const int64_t granule =
            (int64_t)(little32(&b[at + 6]) | (uint64_t)little32(&b[at + 10]) << 32);
        if (granule == -1)
            continue;
        if (granule < highest)
            return true;
        highest = granule;
    }
    return false;
}

struct Stream {
    const PlayerVorbisFunctions* f;
    PlayerVorbis* v;
};

// Frames from the position, at most `frames`, as interleaved stereo, with the link of each;
// stops at the end or at damage (a hole, or what the decoder cannot get past).
struct Decoded {
    std::vector<float> stereo;
    std::vector<int> links;
    long last; // what the read that stopped it answered
};

Decoded decode(const Stream& s, int64_t frames)
{
    Decoded d = {{}, {}, 0};
    while ((int64_t)d.links.size() < frames) {
        float** pcm;
        int link = -1;
        const long n = s.f->read(s.v, &pcm, (int)std::min<int64_t>(4096, frames - d.links.size()),
                                 &link);
        if (n <= 0) {
            d.last = n;
            break;
        }
        // A mono link gives one channel (libvorbisfile) or the left twice (the stb path).
        PlayerVorbisLink info = {};
        const float* right = s.f->link(s.v, link, &info) && info.channels >= 2 ? pcm[1] : pcm[0];
        for (long i = 0; i < n; i++) {
            d.stereo.push_back(pcm[0][i]);
            d.stereo.push_back(right[i]);
            d.links.push_back(link);
        }
    }
    return d;
}

// Single precision with each its own inverse MDCT: measured 3e-7 apart on real music.
bool close(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-4f + 1e-4f * std::fabs(b);
}

const char* compareDecoded(const Decoded& a, const Decoded& b)
{
    if (a.links.size() != b.links.size())
        return "the decoders give different numbers of frames";
    if (a.links != b.links)
        return "the decoders give frames of different links";
    for (size_t i = 0; i < a.stereo.size(); i++)
        if (!close(a.stereo[i], b.stereo[i]))
            return "the decoders give different samples";
    return nullptr;
}

struct Link {
    bool ok;
    PlayerVorbisLink info;
};

std::vector<Link> linksOf(const Stream& s)
{
    std::vector<Link> links(s.v ? std::max(s.f->linkCount(s.v), 0) : 0);
    for (size_t i = 0; i < links.size(); i++)
        links[i].ok = s.f->link(s.v, (int)i, &links[i].info);
    return links;
}

// Whether the player plays the stream: it refuses one that does not open, and one with a
// link whose headers do not read (libvorbisfile refuses such a chain at opening already,
// the stb path when its links are read; the player's message differs, not the outcome).
bool playable(const Stream& s)
{
    const std::vector<Link> links = linksOf(s);
    return !links.empty() &&
           std::all_of(links.begin(), links.end(), [](const Link& l) { return l.ok; });
}

// The differences we know of, each with why it is no fault of ours; null for any other.
const char* knownDifference(const std::vector<unsigned char>& bytes, const Stream& vorbisfile,
                            const Stream& stb)
{
    // libvorbis 1.3.7 divides by zero on such a setup header: our layer refuses it before
    // libvorbisfile sees it (player_vorbisfile.cpp), and stb_vorbis plays it.
    if (!playerVorbisTreesFull(bytes.data(), (int64_t)bytes.size()))
        return "a codebook whose Huffman tree is not full, refused on the Linux path";
    // stb_vorbis 1.22 overflows an int on a codeword of 31 bits or more: our layer refuses
    // such a setup header (player_stb_vorbis.cpp), and libvorbisfile plays it.
    if (!playerStbCodebooksFit(bytes.data(), (int64_t)bytes.size()))
        return "a codebook stb_vorbis would decode unsoundly, refused on the stb path";
    if (granulesGoBack(bytes))
        return "granule positions that go back, read each decoder its own way";
    const std::vector<Link> links = linksOf(vorbisfile);
    for (int i = 0; i < (int)links.size(); i++) {
        // stb_vorbis 1.22 decodes six channels into noise: our layer refuses such a link
        // (player_stb_vorbis.cpp).
        if (links[i].ok && links[i].info.channels == 6)
            return "a six-channel link, refused on the stb path";
        // A link whose granule positions do not start at its first frame: libvorbis trims
        // the start of one that starts below (stb_vorbis decodes it); and libvorbisfile
        // 1.3.7 decodes a later link of a chain that starts above short and fails seeks
        // into it, and in a first link tells a frame by its granule position after a seek
        // just before the first one. The stb path numbers the frames from the link's first,
        // as tests/sound/portable_decoders_test.cpp shows against the link unmoved.
        PlayerStbLinkLayout layout;
        if (stb.v && playerStbLinkLayout(stb.v, i, &layout) && layout.firstGranule != 0)
            return "a link whose granule positions do not start at its first frame";
    }
    // Audio that ends before the length a decoder reads from the granule positions holds a
    // damaged packet: libvorbis drops it where stb_vorbis decodes it its own way (or the
    // reverse), and from there on the two go each their own way (also in the length, where
    // libvorbisfile reckons a link's start back from the packets of its first audio page).
    for (const Stream* s : {&vorbisfile, &stb}) {
        int64_t total = 0;
        for (const Link& link : linksOf(*s))
            total += link.ok ? link.info.frames : 0;
        if (!s->v || !s->f->seek(s->v, 0))
            continue;
        // Decoded past the comparison's frames (this runs only once the two differ), or a
        // stream a little longer than those could not tell where it ends.
        const int64_t frames = std::min(total, endChecked);
        const Decoded d = decode(*s, frames);
        if (d.last == 0 && (int64_t)d.links.size() < frames)
            return "audio that ends before its granule positions say, a damaged packet in it";
    }
    // Damaged packets both decode, each its own way (an out-of-range value in one, say): a
    // packet reaches only the frames of its own window, so the two go apart around each and
    // meet again after it, or, where the damaged packets are the last ones, stay apart over
    // the last few blocks. Anything of ours (a frame lost or doubled, a link or channel mixed
    // up, a wrong conversion) would part them for good or over most of the audio, and shows on
    // the clean seeds, which must compare with no difference at all (the replay test).
    if (vorbisfile.v && stb.v && vorbisfile.f->seek(vorbisfile.v, 0) && stb.f->seek(stb.v, 0)) {
        const Decoded whole[2] = {decode(vorbisfile, decodeFrames), decode(stb, decodeFrames)};
        const int64_t frames = (int64_t)whole[0].links.size();
        if (whole[0].last == 0 && whole[1].last == 0 && whole[0].links == whole[1].links &&
            frames > longestBlock) {
            // partedFor: where the last stretch apart begins that no longestBlock frames
            // alike end, the end of the audio for two that meet again.
            int64_t apart = 0, alikeSince = 0, partedFor = frames;
            for (int64_t f = 0; f < frames; f++)
                if (!close(whole[0].stereo[2 * f], whole[1].stereo[2 * f]) ||
                    !close(whole[0].stereo[2 * f + 1], whole[1].stereo[2 * f + 1])) {
                    apart++;
                    if (partedFor == frames || f - alikeSince >= longestBlock)
                        partedFor = f;
                    alikeSince = f + 1;
                }
            if (frames - alikeSince >= longestBlock)
                partedFor = frames;
            if (apart > 0 && 4 * apart <= frames && frames - partedFor <= lastBlocksApart)
                return "damaged packets decoded each its own way, the two meeting again after";
        }
    }
    return nullptr;
}

const char* compare(const Stream& vorbisfile, const Stream& stb)
{
    const std::vector<Link> a = linksOf(vorbisfile), b = linksOf(stb);
    if (a.size() != b.size())
        return "the decoders see different numbers of links";
    int64_t total = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].info.rate != b[i].info.rate || a[i].info.channels != b[i].info.channels ||
            a[i].info.frames != b[i].info.frames)
            return "the decoders give a link another rate, channel count or length";
        total += a[i].info.frames;
    }
    // From frame 0 as the player starts (libvorbisfile 1.3.7 reading straight from opening
    // skips a first link of a single audio page).
    if (vorbisfile.f->seek(vorbisfile.v, 0) != stb.f->seek(stb.v, 0))
        return "one decoder places a seek the other refuses";
    const Decoded whole[2] = {decode(vorbisfile, decodeFrames), decode(stb, decodeFrames)};
    // A hole (libogg's word for a page it lost) or damage either side: past it the two go on
    // each their own way, so only the frames before it are compared.
    if (whole[0].last < 0 || whole[1].last < 0) {
        const size_t shorter = std::min(whole[0].links.size(), whole[1].links.size());
        Decoded cut[2] = {whole[0], whole[1]};
        for (Decoded& d : cut) {
            d.links.resize(shorter);
            d.stereo.resize(2 * shorter);
        }
        return compareDecoded(cut[0], cut[1]);
    }
    if (const char* problem = compareDecoded(whole[0], whole[1]))
        return problem;
    for (const int64_t frame : {int64_t{0}, total / 3, total / 2, total - 1, total}) {
        const bool placed[2] = {vorbisfile.f->seek(vorbisfile.v, frame),
                                stb.f->seek(stb.v, frame)};
        if (placed[0] != placed[1])
            return "one decoder places a seek the other refuses";
        if (!placed[0])
            continue;
        const int64_t landed = vorbisfile.f->tell(vorbisfile.v);
        if (landed != stb.f->tell(stb.v)) {
            // libvorbisfile 1.3.7 lands a seek into a later link of a single audio page up to
            // a block late (and past the end for the last frames), and tells where: what it
            // plays from there must be what the stb path has there.
            if (landed < frame || stb.f->tell(stb.v) != frame)
                return "the decoders tell different frames after a seek";
            if (!stb.f->seek(stb.v, std::min(landed, total)))
                return "the stb path refuses a seek libvorbisfile has landed at";
        }
        if (const char* problem =
                compareDecoded(decode(vorbisfile, seekFrames), decode(stb, seekFrames)))
            return problem;
    }
    return nullptr;
}

} // namespace

const char* fuzzSoundtrackDiff(const uint8_t* data, size_t size, bool* loaded)
{
    if (loaded)
        *loaded = false;
    // Never a null pointer, also for no bytes, as the player never hands one over.
    std::vector<unsigned char> bytes;
    bytes.reserve(size + 1);
    bytes.assign(data, data + size);
    const bool clean = repairPages(bytes);
    const Stream vorbisfile = {&playerVorbisfile,
                               playerVorbisfile.open(bytes.data(), (int64_t)bytes.size())};
    const Stream stb = {&playerStbVorbis, playerStbVorbis.open(bytes.data(), (int64_t)bytes.size())};
    const bool plays[2] = {playable(vorbisfile), playable(stb)};
    const char* problem = nullptr;
    if (plays[0] != plays[1])
        problem = plays[0] ? "libvorbisfile plays a stream the stb path refuses"
                           : "the stb path plays a stream libvorbisfile refuses";
    else if (plays[0])
        problem = compare(vorbisfile, stb);
    const bool found = problem != nullptr;
    if (!clean || (problem && knownDifference(bytes, vorbisfile, stb))) {
        problem = nullptr;
    } else if (problem) {
        snprintf(fatalEscape.message, sizeof fatalEscape.message, "%zu bytes, clean pages",
                 bytes.size());
    }
    if (loaded)
        *loaded = clean && plays[0] && plays[1] && !found; // compared in full, alike
    for (const Stream& s : {vorbisfile, stb})
        if (s.v)
            s.f->close(s.v);
    return problem;
}

#ifdef GROBULANT_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzDiffVerdict("fuzz-soundtrack-diff", fuzzSoundtrackDiff, data, size);
}
#endif
