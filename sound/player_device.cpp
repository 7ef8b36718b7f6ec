// The audio device output (platform/audio.h). The device's callback (audio thread) decodes
// the stream into the device buffer and, once the end has been heard, sends the end
// notification; the clock turns what the callbacks handed over into the position the listener
// hears now.
//
// The clock: when a callback starts, the listener hears the frame handed `latency` frames
// before the end of the buffer this callback is about to fill (the latency is that buffer plus
// what the device's back end holds beyond it, platformAudioQueuedFrames). Callback instants
// are noisy (scheduler, device), so they go through a second-order delay-locked loop that
// yields a smooth start time and period for each buffer; between callbacks the heard frame
// moves along that line with the monotonic clock. It never goes back; seeks and loop wraps are
// segments that map device frames to stream milliseconds, and a stream that has run dry (its
// end, or damage the decoder cannot get past) is a segment that stands still.
//
// The latency is an estimate per back end. Where the sound server can say how much of what was
// handed it has not yet played (platformAudioServerQueued: PulseAudio), a thread of its own
// asks it at start-up and now and then, and the estimate is corrected by its recent answers
// (below). The correction moves at a fiftieth of real time, so the clock runs a little slower
// or faster while it settles and never jumps.
#include "sound/player_outputs.h"

#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

// 23 ms at 44100 Hz: short enough for a tight clock, long enough for a loaded two-core machine.
static const int deviceBufferFrames = 1024;
// Mono history of what was handed, for the spectrum; a power of two above the largest
// latency (three buffers and a one-second correction) plus the spectrum window.
static const int64_t ringFrames = 65536;
// The viewer's correction is held to this either way: no device is a second late, and none
// plays a second before it was handed the audio.
static const double largestOffsetMs = 1000.0;
// Seeks clear the list; only loop wraps add to it, one per pass over the stream.
static const int maxSegments = 8;
// Bandwidth of the loop filter: it passes under half of a callback's lateness into the
// position, and settles after a shift of the device's timing (a driver that woke late and
// does not catch up) within about a tenth of a second.
static const double clockBandwidthHz = 2.0;
// The sound server's answers: each is what the server held of our stream at one moment, its
// queue and the sink's latency. The back end (SDL's pulseaudio) writes a buffer to the server
// piece by piece as the server asks for more, and the next callback starts once the last piece
// is written: so between a callback's start and the moment the back end writes again (after
// the callback returns) the server holds exactly what was handed before that callback less
// what has been heard. The watch thread asks as a callback starts, and only answers asked
// before that callback returned are taken. Even so a question can overtake the back end's last
// piece on its way into a busy server, or come after its next one: such an answer is a piece
// (a quarter of a buffer) out, and on a loaded machine they come in runs of ten or so. So the
// clock takes, of the last answersKept (the last eight seconds or so), the cluster with the
// most answers within answerCluster frames of one another, and their mean. An answer whose
// round trip took over slowestAnswer is not taken either.
static const double slowestAnswer = 0.003;
static const int answersKept = 31;
static const int answersToCorrect = 3;
static const double answerCluster = 64.0;
// Callbacks after a (re)start before an answer is taken: the server's queue may still hold
// what the back end wrote while the device was paused, which nobody handed.
static const int callbacksBeforeAnswers = 3;
// How fast the correction moves, in frames per frame of real time.
static const double correctionSlew = 0.02;
// Asked every askEarlySeconds while the first answers come (a settled clock within the first
// seconds), then every askSeconds.
static const double askEarlySeconds = 0.1, askSeconds = 0.25;
static const int earlyQuestions = 30;

// From device frame `device` on, the listener hears stream time `ms` onwards; a still
// segment (the stream has run dry) stays at `ms`.
struct ClockSegment {
    double device;
    double ms;
    int still;
};

// Shared by the callback and the main thread under clockLock.
struct DeviceClock {
    int64_t handed;         // frames handed to the device so far
    double heardAtCallback; // frame heard when the last callback started
    int latencyFrames;      // frames handed, this callback's included, not yet heard at its start
    int viewerFrames;       // of those, the viewer's own correction (GROBULANT_AUDIO_OFFSET_MS)
    int bufferFrames;       // frames of the last callback
    int running;            // the loop filter has a callback since the last (un)pause
    double t0, t1, period;  // filtered start of the last buffer, of the next one, and period
    double callbackSeconds; // raw start of the last callback
    int64_t callbackFirst;  // frames handed before it
    double callbackEnd;     // when it returned, or 0 while it runs
    double lastHeard;       // the last frame reported, so the clock never goes back
    int callbacksRunning;   // callbacks since the loop filter (re)started
    // The server's correction, frames the listener is behind the estimate; it was
    // `correctionFrom` at `correctionSince` and moves to `correctionTo` at correctionSlew.
    double correctionFrom, correctionTo, correctionSince;
    double answers[answersKept]; // the last answers, each the correction it asks for
    int answerCount;             // answers taken since the device opened
    ClockSegment segments[maxSegments];
    int segmentCount;
    float ring[ringFrames]; // mono mix by device frame
};

static std::mutex clockLock;
static DeviceClock deviceClock;
// Touched by the callback and, with the device locked, by seek/attach/detach.
static PlayerStream* deviceStream;
static int deviceDry;                // nothing more to decode until the next seek
static int64_t deviceEndFrame = -1;  // device frame where a stream without loop ran dry
static int deviceEndNotified;        // once per stream, whatever seeks follow
// The thread that asks the sound server, and what it waits on (each callback signals `wake`).
// Never destroyed: a fatal error exits without closing the device, and a joinable thread or a
// condition still waited on must not be torn down under it.
struct ServerWatch {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    int stop;
};
static ServerWatch& watch = *new ServerWatch;
static std::atomic<int64_t> callbacksStarted;

double zintPlayerSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the clock (callers hold clockLock) ------------------------------------------------------

int zintPlayerLatencyEstimate(const char* driver, int bufferFrames, int rate,
                              const char* offsetMs)
{
    double frames = bufferFrames + platformAudioQueuedFrames(driver, bufferFrames);
    if (offsetMs && *offsetMs) {
        char* end = nullptr;
        double ms = std::strtod(offsetMs, &end);
        // A value that is not a number changes nothing, and an absurd one is held to a second;
        // either way the viewer is told, since the clock they get is not the one they asked for.
        if (end == offsetMs || *end != '\0' || !std::isfinite(ms)) {
            std::fprintf(stderr,
                         "GROBULANT_AUDIO_OFFSET_MS=\"%s\" is not a number of milliseconds; "
                         "ignored.\n",
                         offsetMs);
            ms = 0.0;
        } else if (std::fabs(ms) > largestOffsetMs) {
            std::fprintf(stderr,
                         "GROBULANT_AUDIO_OFFSET_MS=%s is more than a second either way; held "
                         "to %+.0f ms.\n",
                         offsetMs, std::copysign(largestOffsetMs, ms));
            ms = std::copysign(largestOffsetMs, ms);
        }
        frames += ms * rate / 1000.0;
    }
    return (int)std::lround(frames);
}

// A seek starts a fresh list; a loop wrap or a stream running dry appends, dropping the
// oldest when full.
static void addSegment(double deviceFrame, double ms, int fresh, int still = 0)
{
    DeviceClock& c = deviceClock;
    if (fresh)
        c.segmentCount = 0;
    if (c.segmentCount == maxSegments) {
        std::memmove(c.segments, c.segments + 1, sizeof(ClockSegment) * (maxSegments - 1));
        c.segmentCount--;
    }
    c.segments[c.segmentCount++] = {deviceFrame, ms, still};
}

// One callback instant through the loop filter (Adriaensen's DLL, critically damped).
static void clockTick(double now, int64_t first, int64_t frames)
{
    DeviceClock& c = deviceClock;
    double nominal = (double)frames / playerRate;
    double error = now - c.t1;
    int follow = c.running && std::fabs(error) <= 4 * nominal;
    if (follow) {
        double omega = 2 * M_PI * clockBandwidthHz * nominal;
        c.t0 = c.t1;
        c.t1 += std::sqrt(2.0) * omega * error + c.period;
        c.period += omega * omega * error;
        follow = c.t1 - c.t0 >= 0.5 * nominal;
    }
    // After a pause, a stall long enough to have starved the device, or a burst of callbacks
    // the filter cannot follow: start over from this callback.
    if (!follow) {
        c.t0 = now;
        c.period = nominal;
        c.t1 = now + nominal;
        c.running = 1;
        c.callbacksRunning = 0;
    }
    c.callbacksRunning++;
    c.heardAtCallback = (double)(first + frames - c.latencyFrames);
    c.bufferFrames = (int)frames;
    c.callbackSeconds = now;
    c.callbackFirst = first;
    c.callbackEnd = 0.0;
}

// The server's correction at `now`, on its way from where it was to what the answers ask.
static double correctionAt(double now)
{
    DeviceClock& c = deviceClock;
    double most = correctionSlew * playerRate * std::max(0.0, now - c.correctionSince);
    return c.correctionFrom + std::clamp(c.correctionTo - c.correctionFrom, -most, most);
}

// The device frame heard at `now` by the estimate alone, on the loop filter's line.
static double estimatedFrame(double now)
{
    DeviceClock& c = deviceClock;
    double d = c.heardAtCallback;
    if (c.running)
        d += (now - c.t0) / (c.t1 - c.t0) * c.bufferFrames;
    return d;
}

// The device frame heard at `now`.
static double heardFrame(double now)
{
    DeviceClock& c = deviceClock;
    double correction = correctionAt(now);
    double d = estimatedFrame(now) - correction;
    // Stalled callbacks must not let the clock run on: it goes no further than what was
    // handed, or one buffer past the last callback's frame when a negative correction puts
    // that frame beyond what was handed (the clock is then a prediction).
    d = std::min(d, std::max((double)c.handed, c.heardAtCallback - correction + c.bufferFrames));
    d = std::max(d, c.lastHeard);
    c.lastHeard = d;
    return d;
}

// The stream time heard at device frame `d`.
static double streamMsAt(double d)
{
    DeviceClock& c = deviceClock;
    int i = c.segmentCount - 1;
    while (i > 0 && c.segments[i].device > d)
        i--;
    const ClockSegment& s = c.segments[i];
    double ms = s.still ? s.ms : s.ms + std::max(0.0, d - s.device) * 1000.0 / playerRate;
    return std::min(ms, playerStreamMs(deviceStream));
}

// ---- the audio thread ----------------------------------------------------------------------

// The stream has run dry at device frame `at`: the clock stands where the audio stopped, and
// a stream without loop has reached its end (to be notified once it has been heard).
static void runDry(int64_t at)
{
    deviceDry = 1;
    if (!deviceStream->loop)
        deviceEndFrame = at;
    std::lock_guard<std::mutex> guard(clockLock);
    addSegment((double)at, streamMsAt((double)at), 0, 1);
}

// Decodes one device buffer; at the stream's end wraps (loop) or pads with silence.
static void fillBuffer(float* out, int64_t frames, int64_t first)
{
    int64_t filled = 0;
    int justWrapped = 0;
    while (filled < frames && !deviceDry) {
        int64_t n = playerDecode(deviceStream, out + 2 * filled, frames - filled);
        filled += n;
        if (filled == frames)
            break;
        // A loop that gives nothing right after a wrap (an empty or undecodable stream) would
        // wrap forever: it runs dry instead, silently, since a looping run never ends by itself.
        if (deviceStream->loop && !(justWrapped && n == 0) &&
            playerSeekFrame(deviceStream, 0) == 0) {
            std::lock_guard<std::mutex> guard(clockLock);
            addSegment((double)(first + filled), 0.0, 0);
            justWrapped = 1;
            continue;
        }
        runDry(first + filled);
    }
    std::fill(out + 2 * filled, out + 2 * frames, 0.0f);
}

static void deviceCallback(float* out, int deviceFrames)
{
    double now = zintPlayerSeconds();
    int64_t frames = deviceFrames;
    int64_t first = deviceClock.handed; // only this thread changes it
    {
        std::lock_guard<std::mutex> guard(clockLock);
        clockTick(now, first, frames);
    }
    // The watch thread asks the server now, while nothing of this buffer has gone to it;
    // waking it does not wait.
    callbacksStarted++;
    watch.wake.notify_one();
    if (deviceStream)
        fillBuffer(out, frames, first);
    else
        std::fill(out, out + 2 * frames, 0.0f);
    double heard;
    {
        std::lock_guard<std::mutex> guard(clockLock);
        for (int64_t i = 0; i < frames; i++)
            deviceClock.ring[(first + i) & (ringFrames - 1)] = 0.5f * (out[2 * i] + out[2 * i + 1]);
        deviceClock.handed = first + frames;
        deviceClock.callbackEnd = zintPlayerSeconds();
        heard = deviceClock.heardAtCallback - correctionAt(now);
    }
    // Once the listener has heard the last frame; once per stream, since a paused production
    // re-seeks near the end on every frame and must not end the run over and over.
    if (deviceStream && deviceEndFrame >= 0 && heard >= (double)deviceEndFrame &&
        !deviceEndNotified) {
        deviceEndNotified = 1;
        if (deviceStream->endCallback)
            deviceStream->endCallback(deviceStream, nullptr, 0, deviceStream->endUserData);
    }
}

// ---- the server's word ---------------------------------------------------------------------

int zintPlayerServerAnswer(double asked, double answered, double queuedFrames)
{
    std::lock_guard<std::mutex> guard(clockLock);
    DeviceClock& c = deviceClock;
    if (!c.running || c.callbacksRunning < callbacksBeforeAnswers || answered < asked ||
        answered - asked > slowestAnswer || asked < c.callbackSeconds ||
        (c.callbackEnd > 0.0 && asked > c.callbackEnd))
        return 0;
    // The viewer's correction stays on top of what the server says.
    double heard = (double)c.callbackFirst - queuedFrames;
    double wanted = estimatedFrame(0.5 * (asked + answered)) + c.viewerFrames - heard;
    // No server is a second out; such an answer is not about this stream.
    if (std::fabs(wanted) > playerRate)
        return 0;
    c.answers[c.answerCount++ % answersKept] = wanted;
    if (c.answerCount < answersToCorrect)
        return 1;
    int n = std::min(c.answerCount, answersKept);
    int most = 0;
    double target = 0.0;
    for (int i = 0; i < n; i++) {
        int near = 0;
        double sum = 0.0;
        for (int j = 0; j < n; j++)
            if (std::fabs(c.answers[j] - c.answers[i]) <= answerCluster) {
                near++;
                sum += c.answers[j];
            }
        if (near > most) {
            most = near;
            target = sum / near;
        }
    }
    double now = zintPlayerSeconds();
    c.correctionFrom = correctionAt(now);
    c.correctionSince = now;
    c.correctionTo = target;
    return 1;
}

// Asks the server now and then, as a callback starts, until the device closes; ends at once
// when the back end never tells.
static void watchServer()
{
    for (int asked = 0;; asked++) {
        std::unique_lock<std::mutex> lock(watch.lock);
        double wait = asked < earlyQuestions ? askEarlySeconds : askSeconds;
        if (watch.wake.wait_for(lock, std::chrono::duration<double>(wait),
                                [] { return watch.stop != 0; }))
            return;
        int64_t seen = callbacksStarted;
        // A paused device makes no callbacks: ask again later.
        if (!watch.wake.wait_for(lock, std::chrono::milliseconds(100),
                                 [seen] { return watch.stop || callbacksStarted != seen; }))
            continue;
        if (watch.stop)
            return;
        lock.unlock();
        double queued;
        double before = zintPlayerSeconds();
        int said = platformAudioServerQueued(&queued);
        double after = zintPlayerSeconds();
        if (said < 0)
            return;
        if (said > 0)
            zintPlayerServerAnswer(before, after, queued);
    }
}

// ---- the output ----------------------------------------------------------------------------

static int deviceOpen(int rate)
{
    if (!platformAudioOpen(rate, deviceBufferFrames, deviceCallback))
        return 0;
    {
        std::lock_guard<std::mutex> guard(clockLock);
        deviceClock = {};
        deviceClock.bufferFrames = deviceBufferFrames;
        const char* driver = platformAudioDriver();
        deviceClock.latencyFrames = zintPlayerLatencyEstimate(
            driver, deviceBufferFrames, rate, std::getenv("GROBULANT_AUDIO_OFFSET_MS"));
        deviceClock.viewerFrames =
            deviceClock.latencyFrames -
            zintPlayerLatencyEstimate(driver, deviceBufferFrames, rate, nullptr);
        addSegment(0.0, 0.0, 1);
    }
    watch.stop = 0;
    watch.thread = std::thread(watchServer);
    return 1;
}

static void deviceClose()
{
    {
        std::lock_guard<std::mutex> lock(watch.lock);
        watch.stop = 1;
    }
    watch.wake.notify_all();
    watch.thread.join();
    platformAudioClose();
    std::lock_guard<std::mutex> guard(clockLock);
    deviceClock.running = 0; // nothing for the server's answers to correct
}

// Points the decoder at `ms` and maps the next frame handed to it. A decoder that cannot be
// placed (a damaged file) leaves the stream dry there: silence, and a clock that stands.
static void placeStream(double ms)
{
    int64_t wanted = (int64_t)(ms * playerRate / 1000.0);
    int64_t at = playerSeekFrame(deviceStream, wanted);
    deviceEndFrame = -1;
    deviceDry = 0;
    {
        std::lock_guard<std::mutex> guard(clockLock);
        // Where the decoder really is, when damage made it land elsewhere.
        addSegment((double)deviceClock.handed, at < 0 || at == wanted ? ms : at * 1000.0 / playerRate,
                   1);
    }
    if (at < 0)
        runDry(deviceClock.handed);
}

static void deviceAttach(PlayerStream* stream)
{
    platformAudioLock();
    deviceStream = stream;
    deviceEndNotified = 0;
    placeStream(stream->startMs);
    platformAudioUnlock();
}

static void deviceDetach()
{
    platformAudioPause(1);
    platformAudioLock();
    deviceStream = nullptr;
    platformAudioUnlock();
}

static void deviceSetPaused(int paused)
{
    if (paused)
        platformAudioPause(1);
    {
        std::lock_guard<std::mutex> guard(clockLock);
        // What the device already holds plays out as the pause takes hold; the loop filter
        // starts over with the first callback after it.
        if (paused)
            deviceClock.heardAtCallback = (double)deviceClock.handed;
        deviceClock.running = 0;
    }
    if (!paused)
        platformAudioPause(0);
}

static double devicePosition()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return streamMsAt(heardFrame(zintPlayerSeconds()));
}

static void deviceSeek(double ms)
{
    platformAudioLock();
    placeStream(ms);
    platformAudioUnlock();
}

static void deviceWindow(float* mono, int frames)
{
    std::lock_guard<std::mutex> guard(clockLock);
    // Ahead of what was handed (a negative correction) the ring holds nothing yet.
    int64_t end = (int64_t)std::floor(
        std::min(heardFrame(zintPlayerSeconds()), (double)deviceClock.handed));
    for (int i = 0; i < frames; i++) {
        int64_t f = end - frames + i;
        mono[i] = f < 0 ? 0.0f : deviceClock.ring[f & (ringFrames - 1)];
    }
}

const PlayerOutputFunctions playerDeviceOutput = {
    deviceOpen, deviceClose,     deviceAttach, deviceDetach,
    deviceSetPaused, devicePosition, deviceSeek, deviceWindow,
};

void zintPlayerDeviceReport(PlayerDeviceReport* report)
{
    std::lock_guard<std::mutex> guard(clockLock);
    // The pair of the last callback, also while it runs: what it hands, and when it started.
    report->handedFrames = deviceClock.callbackSeconds > 0.0
                               ? deviceClock.callbackFirst + deviceClock.bufferFrames
                               : 0;
    report->callbackSeconds = deviceClock.callbackSeconds;
    double correction = correctionAt(zintPlayerSeconds());
    report->latencyFrames = deviceClock.latencyFrames + (int)std::lround(correction);
    report->correctionFrames = correction;
    report->rate = playerRate;
}
