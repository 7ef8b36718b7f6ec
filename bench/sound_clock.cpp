// bench-sound_clock: plays a soundtrack on the real-time output and reads the demo clock once
// per frame at 60 Hz for ten seconds, as the production does. Reports:
//   - step jitter: standard deviation of the frame-to-frame demo-time steps once the clock
//     moves, in ms of audio (goal below 0.5 ms), and the same against the wall-clock length
//     of each frame, which takes this loop's own wake-up noise out; backward steps;
//   - offset: the largest distance between the reported position and the frames the device
//     actually consumed less its latency, interpolated between device callbacks (goal below
//     5 ms). The latency is the player's own: its estimate for the backend, the viewer's
//     GROBULANT_AUDIO_OFFSET_MS, and on PulseAudio the correction by the server's answers
//     (printed), so this measures the smoothing filter against the callbacks, not how far the
//     picture is from what is really heard: scripts/av-offset measures that.
// Usage: bench-sound_clock [file.ogg]   (default: a synthesized 15 s tone). Uses the default
// SDL audio device; when there is none (or SDL_AUDIODRIVER says so), SDL's dummy driver,
// which consumes samples in real time. The driver used is printed.
#include "sound/music.h"
#include "sound/player.h"
#include "sound/vorbis_writer.h"

#include "platform/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

static const double frameSeconds = 1.0 / 60.0;
static const double runSeconds = 10.0;
static const double msPerPattern = 16 * 60000.0 / 138.0;

struct CallbackRecord {
    double seconds;
    int64_t heard; // frames handed less the estimated latency: what is heard from that instant on
};

struct FrameRecord {
    double seconds;
    double demoMs;
};

static std::string writeTone()
{
    const int rate = 44100;
    const long frames = 15L * rate;
    std::vector<float> samples(frames * 2);
    for (long i = 0; i < frames; i++)
        samples[2 * i] = samples[2 * i + 1] = (float)(0.3 * std::sin(2 * M_PI * 220.0 * i / rate));
    std::string path = std::string(GROBULANT_BUILD_DIR) + "/bench-sound-clock.ogg";
    if (!zintVorbisWrite(path.c_str(), samples.data(), frames, 2, rate, 0.4f))
        std::exit(1);
    return path;
}

// Falls back to the dummy driver when the default device does not open.
static void chooseDriver()
{
    if (zintPlayerInit(44100)) {
        zintPlayerClose();
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The heard position at `t` in ms, from the callback records around it.
static double consumedMs(const std::vector<CallbackRecord>& callbacks, double t, int rate)
{
    auto after = std::upper_bound(callbacks.begin(), callbacks.end(), t,
                                  [](double s, const CallbackRecord& r) { return s < r.seconds; });
    const CallbackRecord& a = *(after - 1);
    double heard = a.heard;
    if (after != callbacks.end())
        heard += (t - a.seconds) / (after->seconds - a.seconds) * (after->heard - a.heard);
    return heard * 1000.0 / rate;
}

static double standardDeviation(const std::vector<double>& values)
{
    double mean = 0.0, square = 0.0;
    for (double v : values)
        mean += v;
    mean /= values.size();
    for (double v : values)
        square += (v - mean) * (v - mean);
    return std::sqrt(square / values.size());
}

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : writeTone();
    chooseDriver();
    zintMusicStart(path.c_str(), 138.0f, 0);

    std::vector<CallbackRecord> callbacks;
    std::vector<FrameRecord> frames;
    PlayerDeviceReport report = {};
    double start = zintPlayerSeconds();
    double nextFrame = start + frameSeconds;
    while (nextFrame - start < runSeconds) {
        // Between frames, collect every callback the device makes; spin through the last
        // moments so the frame itself starts on time, as a swap at the retrace would.
        while (zintPlayerSeconds() < nextFrame) {
            zintPlayerDeviceReport(&report);
            if (report.handedFrames > 0 &&
                (callbacks.empty() || report.callbackSeconds != callbacks.back().seconds))
                callbacks.push_back(
                    {report.callbackSeconds, report.handedFrames - report.latencyFrames});
            if (nextFrame - zintPlayerSeconds() > 0.002)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        double before = zintPlayerSeconds();
        float demo = zintMusicTime();
        double after = zintPlayerSeconds();
        frames.push_back({0.5 * (before + after), demo * msPerPattern});
        nextFrame += frameSeconds;
    }
    const char* driver = platformAudioDriver();
    std::string driverName = driver ? driver : "none";
    zintMusicStop();

    // Until the first frame is heard the clock stands at zero (a sound server takes its time to
    // start a stream): the steps are taken from there on.
    size_t moving = 1;
    while (moving < frames.size() && frames[moving - 1].demoMs == 0.0)
        moving++;
    std::vector<double> steps, stepsAgainstWall;
    int backwards = 0;
    for (size_t i = moving; i < frames.size(); i++) {
        double step = frames[i].demoMs - frames[i - 1].demoMs;
        steps.push_back(step);
        stepsAgainstWall.push_back(step - 1000.0 * (frames[i].seconds - frames[i - 1].seconds));
        backwards += step < 0;
    }
    std::vector<double> offsets;
    double sumOffset = 0.0;
    for (const FrameRecord& f : frames) {
        // Only while the device runs, between its first and last callbacks.
        if (callbacks.empty() || f.seconds < callbacks.front().seconds ||
            f.seconds > callbacks.back().seconds)
            continue;
        double offset = f.demoMs - consumedMs(callbacks, f.seconds, report.rate);
        offsets.push_back(std::fabs(offset));
        sumOffset += offset;
    }
    std::sort(offsets.begin(), offsets.end());
    double largestOffset = offsets.empty() ? 0.0 : offsets.back();
    double offset99 = offsets.empty() ? 0.0 : offsets[offsets.size() * 99 / 100];

    double meanStep = 0.0;
    for (double s : steps)
        meanStep += s;
    meanStep /= steps.size();
    std::printf("sound_clock: audio driver \"%s\", %d Hz, latency %d frames (%.1f ms), of which "
                "%.1f ms by the sound server's answers\n",
                driverName.c_str(), report.rate, report.latencyFrames,
                report.latencyFrames * 1000.0 / report.rate,
                report.correctionFrames * 1000.0 / report.rate);
    std::printf("frames: %zu at 60 Hz over %.1f s; device callbacks: %zu\n", frames.size(),
                runSeconds, callbacks.size());
    std::printf("start: the first callback came %.0f ms after the stream started, the clock "
                "first moved %.0f ms after it\n",
                callbacks.empty() ? -1.0 : 1000.0 * (callbacks.front().seconds - start),
                1000.0 * (frames[moving - 1].seconds - start));
    std::printf("demo-time step: mean %.3f ms, std dev %.3f ms (goal < 0.5 ms)\n", meanStep,
                standardDeviation(steps));
    std::printf("demo-time step less wall-clock step: std dev %.3f ms\n",
                standardDeviation(stepsAgainstWall));
    std::printf("offset from consumed-minus-latency: max %.3f ms (goal < 5 ms), 99th percentile "
                "%.3f ms, mean %.3f ms over %zu frames\n"
                "  (the reference uses the player's own latency estimate: this is the smoothing "
                "filter's error, not the offset to what is heard)\n",
                largestOffset, offset99, offsets.empty() ? 0.0 : sumOffset / offsets.size(),
                offsets.size());
    std::printf("backward steps: %d\n", backwards);
    return 0;
}
