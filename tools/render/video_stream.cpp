// Reading a frame back waits for the driver to finish drawing it, and writing it waits for
// ffmpeg to take it: done in turn with the drawing, both made the video far slower than the
// frames themselves. Here each frame is first turned over into a framebuffer object of ours
// (a blit the driver queues like a draw, which also hands ffmpeg its rows top first), and
// read from there once the next frame is drawn, when nothing waits on it; the read goes into
// a pixel buffer object, taken from it a frame later still, and a writer thread feeds the
// pipe from a few spare buffers while the drawing goes on. Without framebuffer blits (or on
// two processors, see turningBlit) each frame is read from the frame buffer as it stands;
// without pixel buffer objects (GL_ARB_pixel_buffer_object) the read lands at once in a
// spare buffer.
#include "video_stream.h"

#include "app/extensions.h"
#include "platform/process.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Frames drawn but not yet written, at most: enough to ride out ffmpeg's uneven pace (it
// encodes in batches), few enough to keep the memory small at 1920x1080.
static const size_t queuedFrames = 4;

struct PixelBuffers {
    PFNGLGENBUFFERSARBPROC gen = nullptr;
    PFNGLBINDBUFFERARBPROC bind = nullptr;
    PFNGLBUFFERDATAARBPROC data = nullptr;
    PFNGLMAPBUFFERARBPROC map = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmap = nullptr;
    PFNGLDELETEBUFFERSARBPROC remove = nullptr;
    GLuint names[2] = {};
};

// The frame turned over, a framebuffer of the area's size.
struct Turned {
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
    GLuint framebuffer = 0, texture = 0;
};

struct VideoStream {
    Viewport area;
    size_t frameBytes;
    FILE* pipe;
    PixelBuffers buffers;
    int usesBuffers;
    Turned turned;
    int turns;
    long drawn;                                   // frames handed to the stream so far
    long read;                                    // frames read from the driver so far
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<unsigned char>> ready; // read, waiting for the writer, oldest first
    std::vector<std::vector<unsigned char>> spare;
    int closing;
    int failed;
    std::thread writer;
};

static int startPixelBuffers(VideoStream* stream)
{
    if (!zintHasExtension("GL_ARB_pixel_buffer_object"))
        return 0;
    PixelBuffers& b = stream->buffers;
    b.gen = (PFNGLGENBUFFERSARBPROC)zintGetProc("glGenBuffersARB");
    b.bind = (PFNGLBINDBUFFERARBPROC)zintGetProc("glBindBufferARB");
    b.data = (PFNGLBUFFERDATAARBPROC)zintGetProc("glBufferDataARB");
    b.map = (PFNGLMAPBUFFERARBPROC)zintGetProc("glMapBufferARB");
    b.unmap = (PFNGLUNMAPBUFFERARBPROC)zintGetProc("glUnmapBufferARB");
    b.remove = (PFNGLDELETEBUFFERSARBPROC)zintGetProc("glDeleteBuffersARB");
    if (!b.gen || !b.bind || !b.data || !b.map || !b.unmap || !b.remove)
        return 0;
    b.gen(2, b.names);
    for (GLuint name : b.names) {
        b.bind(GL_PIXEL_PACK_BUFFER_ARB, name);
        b.data(GL_PIXEL_PACK_BUFFER_ARB, GLsizeiptrARB(stream->frameBytes), nullptr,
               GL_STREAM_READ_ARB);
    }
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, 0);
    return 1;
}

static PFNGLBLITFRAMEBUFFERPROC blitFunction()
{
    return zintFramebuffers() ? (PFNGLBLITFRAMEBUFFERPROC)zintGetProc("glBlitFramebuffer")
                              : nullptr;
}

// A multisampled frame buffer may only be blitted onto the same rectangle (resolved): its
// frames are read as they stand.
static int multisampled()
{
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers > 0;
}

// The turning costs the rasterizer a pass over the picture, which pays where it has threads
// to spare and the waits are what hold the frames up; on two processors the filling does
// (measured with H.264: 5 % slower there, 4 % to 20 % faster on four, 5 % on fifteen).
static PFNGLBLITFRAMEBUFFERPROC turningBlit()
{
    return platformProcessorCount() <= 2 || multisampled() ? nullptr : blitFunction();
}

// Our framebuffer the frames are turned over into; 0 where the driver has no blits for it or
// refuses it. The engine's bindings are left as they were.
static int startTurned(VideoStream* stream)
{
    Turned& t = stream->turned;
    t.blit = turningBlit();
    if (!t.blit)
        return 0;
    GLint texture = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, stream->area.width, stream->area.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    const int complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    if (!complete) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.texture);
    }
    return complete;
}

static void writeFrames(VideoStream* stream)
{
    std::unique_lock<std::mutex> held(stream->lock);
    for (;;) {
        stream->changed.wait(held, [stream] { return !stream->ready.empty() || stream->closing; });
        if (stream->ready.empty())
            return;
        std::vector<unsigned char> frame = std::move(stream->ready.front());
        stream->ready.pop_front();
        const int skip = stream->failed;
        held.unlock();
        int wrote = skip || fwrite(frame.data(), 1, frame.size(), stream->pipe) == frame.size();
        held.lock();
        if (!wrote)
            stream->failed = 1;
        stream->spare.push_back(std::move(frame));
        stream->changed.notify_all();
    }
}

VideoStream* videoStreamOpen(Viewport area)
{
    VideoStream* stream = new VideoStream;
    stream->area = area;
    stream->frameBytes = size_t(area.width) * size_t(area.height) * VIDEO_PIXEL_BYTES;
    stream->pipe = nullptr;
    stream->usesBuffers = startPixelBuffers(stream);
    stream->turns = startTurned(stream);
    stream->drawn = 0;
    stream->read = 0;
    stream->closing = 0;
    stream->failed = 0;
    for (size_t i = 0; i < queuedFrames; i++)
        stream->spare.emplace_back(stream->frameBytes);
    return stream;
}

int videoStreamTopRowFirst(const VideoStream* stream)
{
    return stream->turns;
}

void videoStreamWriteTo(VideoStream* stream, FILE* pipe)
{
    stream->pipe = pipe;
    stream->writer = std::thread(writeFrames, stream);
}

// A spare buffer for the next frame, once the writer has given one back.
static std::vector<unsigned char> spareBuffer(VideoStream* stream)
{
    std::unique_lock<std::mutex> held(stream->lock);
    stream->changed.wait(held, [stream] { return !stream->spare.empty(); });
    std::vector<unsigned char> frame = std::move(stream->spare.back());
    stream->spare.pop_back();
    return frame;
}

static void queueFrame(VideoStream* stream, std::vector<unsigned char> frame)
{
    std::lock_guard<std::mutex> held(stream->lock);
    stream->ready.push_back(std::move(frame));
    stream->changed.notify_all();
}

// The area of the frame buffer, or the turned frame, into `into` (an offset into the bound
// pixel buffer, or memory).
static void readInto(const VideoStream* stream, void* into)
{
    GLint packAlignment = 4, framebuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const Viewport& a = stream->area;
    if (stream->turns) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stream->turned.framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, a.width, a.height, GL_BGRA, GL_UNSIGNED_BYTE, into);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
    } else {
        glReadBuffer(GL_BACK);
        glReadPixels(a.x, a.y, a.width, a.height, GL_BGRA, GL_UNSIGNED_BYTE, into);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
}

// The frame in pixel buffer `index` into a spare buffer, queued for the writer.
static void passOn(VideoStream* stream, int index)
{
    const PixelBuffers& b = stream->buffers;
    std::vector<unsigned char> frame = spareBuffer(stream);
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, b.names[index]);
    if (const void* pixels = b.map(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB)) {
        memcpy(frame.data(), pixels, stream->frameBytes);
        b.unmap(GL_PIXEL_PACK_BUFFER_ARB);
    }
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, 0);
    queueFrame(stream, std::move(frame));
}

// Reads the next frame from the driver: into a spare buffer at once, or into a pixel buffer,
// passing the one read before it on.
static void readFrame(VideoStream* stream)
{
    if (!stream->usesBuffers) {
        std::vector<unsigned char> frame = spareBuffer(stream);
        readInto(stream, frame.data());
        queueFrame(stream, std::move(frame));
        stream->read++;
        return;
    }
    const PixelBuffers& b = stream->buffers;
    const int index = int(stream->read % 2);
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, b.names[index]);
    readInto(stream, nullptr);
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, 0);
    if (stream->read > 0)
        passOn(stream, 1 - index);
    stream->read++;
}

// The frame just drawn, turned over into our framebuffer. A blit is cut by the scissor box.
static void turnFrame(const VideoStream* stream)
{
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stream->turned.framebuffer);
    const Viewport& a = stream->area;
    stream->turned.blit(a.x, a.y, a.x + a.width, a.y + a.height, 0, a.height, a.width, 0,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void videoStreamFrame(VideoStream* stream)
{
    if (stream->turns) {
        // The frame before this one, which the driver has long finished turning over.
        if (stream->drawn > 0)
            readFrame(stream);
        turnFrame(stream);
    } else {
        readFrame(stream);
    }
    stream->drawn++;
}

int videoStreamFailed(VideoStream* stream)
{
    std::lock_guard<std::mutex> held(stream->lock);
    return stream->failed;
}

int videoStreamClose(VideoStream* stream, int abandon)
{
    if (stream->turns) {
        if (stream->drawn > 0 && !abandon)
            readFrame(stream);
        glDeleteFramebuffers(1, &stream->turned.framebuffer);
        glDeleteTextures(1, &stream->turned.texture);
    }
    if (stream->usesBuffers) {
        if (stream->read > 0 && !abandon)
            passOn(stream, int((stream->read - 1) % 2));
        stream->buffers.remove(2, stream->buffers.names);
    }
    {
        std::lock_guard<std::mutex> held(stream->lock);
        if (abandon)
            stream->ready.clear();
        stream->closing = 1;
        stream->changed.notify_all();
    }
    stream->writer.join();
    int failed = stream->failed;
    if (fclose(stream->pipe) != 0)
        failed = 1;
    delete stream;
    return failed;
}
