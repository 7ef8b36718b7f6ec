/* Preloaded into the production by scripts/av-offset beside swap_stamp.c: what the sound
   server says it has played of the production's own stream. Every pa_stream_write of the
   stream written to last appends the written frames, as a mono float mix in stream order, to
   the file named by GROBULANT_PLAYED_FILE (a new stream starts it over), and asks the server
   for fresh timing; every new
   timing answer becomes a line
     played <seconds> <frame>
   on stderr: at <seconds> on the monotonic clock, the stream's frame <frame> was being played,
   that is the server's read position in the stream less the sink's latency (PulseAudio's own
   account of a playback stream, which pa_stream_get_time gives its clients). The frame is
   fractional; frame 0 is the first one written. A line "played-stream <rate>" starts each
   stream: the lines before it were about another one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pulse/stream.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

typedef int (*WriteFunction)(pa_stream*, const void*, size_t, pa_free_cb_t, int64_t,
                             pa_seek_mode_t);

static double secondsOf(clockid_t id)
{
    struct timespec t;
    clock_gettime(id, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

/* The written bytes as mono floats, appended to `out`; formats other than float and 16-bit
   are told once and left out (the file then no longer follows the stream). */
static void keepFrames(int out, const pa_sample_spec* sample, const void* data, size_t bytes)
{
    static float mono[16384];
    int channels = sample->channels;
    size_t frames = bytes / pa_frame_size(sample), done = 0;
    static int told;
    if (sample->format != PA_SAMPLE_FLOAT32NE && sample->format != PA_SAMPLE_S16NE) {
        if (!told++)
            fprintf(stderr, "played-stamp: the stream's format %s is not kept\n",
                    pa_sample_format_to_string(sample->format));
        return;
    }
    while (done < frames) {
        size_t n = frames - done < 16384 ? frames - done : 16384;
        for (size_t i = 0; i < n; i++) {
            float sum = 0.0f;
            for (int c = 0; c < channels; c++) {
                size_t k = (done + i) * channels + c;
                sum += sample->format == PA_SAMPLE_FLOAT32NE ? ((const float*)data)[k]
                                                           : ((const int16_t*)data)[k] / 32768.0f;
            }
            mono[i] = sum / channels;
        }
        if (write(out, mono, n * sizeof(float)) < 0)
            return;
        done += n;
    }
}

int pa_stream_write(pa_stream* s, const void* data, size_t bytes, pa_free_cb_t freeData,
                    int64_t offset, pa_seek_mode_t seek)
{
    static WriteFunction real;
    static pa_stream* ours;
    static int out = -1;
    static struct timeval lastAnswer;
    if (!real)
        real = (WriteFunction)dlsym(RTLD_NEXT, "pa_stream_write");
    const pa_sample_spec* sample = pa_stream_get_sample_spec(s);
    if (s != ours) {
        const char* path = getenv("GROBULANT_PLAYED_FILE");
        if (out >= 0)
            close(out);
        ours = s;
        out = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
        lastAnswer.tv_sec = lastAnswer.tv_usec = 0;
        fprintf(stderr, "played-stream %u\n", sample ? sample->rate : 0);
    }
    if (offset != 0 || seek != PA_SEEK_RELATIVE)
        fprintf(stderr, "played-stamp: a write that seeks; the kept frames no longer follow "
                        "the stream\n");
    /* Before the write: with a free callback the data is the server library's afterwards. */
    if (out >= 0 && sample)
        keepFrames(out, sample, data, bytes);
    int result = real(s, data, bytes, freeData, offset, seek);
    const pa_timing_info* t = pa_stream_get_timing_info(s);
    if (sample && t && t->playing &&
        (t->timestamp.tv_sec != lastAnswer.tv_sec || t->timestamp.tv_usec != lastAnswer.tv_usec)) {
        lastAnswer = t->timestamp;
        /* The answer is stamped on the wall clock; the measurement runs on the monotonic one. */
        double monotonicLessWall = secondsOf(CLOCK_MONOTONIC) - secondsOf(CLOCK_REALTIME);
        double at = (double)t->timestamp.tv_sec + t->timestamp.tv_usec * 1e-6 + monotonicLessWall;
        double frame = (double)t->read_index / pa_frame_size(sample) -
                       (double)t->sink_usec * sample->rate / 1e6;
        fprintf(stderr, "played %.6f %.2f\n", at, frame);
    }
    pa_operation* update = pa_stream_update_timing_info(s, NULL, NULL);
    if (update)
        pa_operation_unref(update);
    return result;
}
