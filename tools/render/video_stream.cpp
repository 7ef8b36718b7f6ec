// Reading a frame back waits for the driver to finish drawing it, and writing it waits for
// ffmpeg to take it: done in turn with the drawing, both made the video far slower than the
// frames themselves. Here the read of frame k only starts the copy (into a pixel buffer
// object); frame k is taken from it after frame k + 1 is drawn, and a writer thread feeds the
// pipe from a few spare buffers while the drawing goes on. Without pixel buffer objects
// (GL_ARB_pixel_buffer_object) each frame is read at once, still written by the thread.
#include "video_stream.h"

#include "app/extensions.h"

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

struct VideoStream {
    Viewport area;
    size_t frameBytes;
    FILE* pipe;
    PixelBuffers buffers;
    int usesBuffers;
    long drawn;                                   // frames read so far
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

VideoStream* videoStreamOpen(Viewport area, FILE* pipe)
{
    VideoStream* stream = new VideoStream;
    stream->area = area;
    stream->frameBytes = size_t(area.width) * size_t(area.height) * VIDEO_PIXEL_BYTES;
    stream->pipe = pipe;
    stream->usesBuffers = startPixelBuffers(stream);
    stream->drawn = 0;
    stream->closing = 0;
    stream->failed = 0;
    for (size_t i = 0; i < queuedFrames; i++)
        stream->spare.emplace_back(stream->frameBytes);
    stream->writer = std::thread(writeFrames, stream);
    return stream;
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

static void readInto(const VideoStream* stream, void* into)
{
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(stream->area.x, stream->area.y, stream->area.width, stream->area.height, GL_BGRA,
                 GL_UNSIGNED_BYTE, into);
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

void videoStreamFrame(VideoStream* stream)
{
    if (!stream->usesBuffers) {
        std::vector<unsigned char> frame = spareBuffer(stream);
        readInto(stream, frame.data());
        queueFrame(stream, std::move(frame));
        return;
    }
    const PixelBuffers& b = stream->buffers;
    const int index = int(stream->drawn % 2);
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, b.names[index]);
    readInto(stream, nullptr);
    b.bind(GL_PIXEL_PACK_BUFFER_ARB, 0);
    if (stream->drawn > 0)
        passOn(stream, 1 - index);
    stream->drawn++;
}

int videoStreamFailed(VideoStream* stream)
{
    std::lock_guard<std::mutex> held(stream->lock);
    return stream->failed;
}

int videoStreamClose(VideoStream* stream, int abandon)
{
    if (stream->usesBuffers) {
        if (stream->drawn > 0 && !abandon)
            passOn(stream, int((stream->drawn - 1) % 2));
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
