// bench-av_offset: how far the demo clock is from what is heard, on a real sound server.
// Run by scripts/av-offset (which starts the server and the display, and preloads the stamps
// of bench/preload/); from the folder that holds data/:
//   bench-av_offset [--seconds N] [--label NAME] [--lines FILE] [--] COMMAND...
// starts COMMAND (the production, with GROBULANT_DEBUG_CLOCK=1 and its sound on the server
// named by PULSE_SERVER), answers its setup dialog and the swap-control box, follows N seconds
// of playback, then ends the run.
//
// Every clock line and every swap line (a preloaded stamp after each buffer swap, when the
// run has one) is stamped with the monotonic clock as it arrives. What is heard comes from
// the playback side: the preloaded played stamp keeps every frame the production writes to
// its stream and, after each write, the server's timing for that stream (its read position
// less the sink's latency: the frame being played at a stamped moment). A stream frame at the
// moment of a clock line is then found in the soundtrack through the frames that were written.
//
// Not from the monitor: a record stream on the sink's monitor has the server's timing too
// (played = arrival less the record latency), but on PulseAudio 16.1 it reads 0.8 to 2.5 ms
// high (1.4 ms in most runs). A monitor source holds back what the sink has rendered and not
// yet played, in case the sink rewinds it, and the record stream's latency report leaves that
// held-back part out. The monitor is still recorded, and its figure printed beside the other,
// to show the difference; it is the figure when the run has no played stamps (a build whose
// sound does not go through this libpulse) or its stream is not at the soundtrack's rate.
//
// For each clock line after the first second, the audio around the moment the line was
// printed is found in the decoded soundtrack by normalized cross-correlation (to the sample,
// within 250 ms of the clock's own time); the offset is the clock's time less the heard time,
// positive when the picture is ahead of the sound. Ends with
//   offset: mean M ms, spread S ms, largest L ms over N s (NAME)
// (spread: standard deviation; largest: the largest distance from zero). --lines writes each
// matched clock line (seconds into the run, clock ms, offset ms, match strength) to FILE.
#include <fftw3.h>
#include <pulse/pulseaudio.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

static const int rate = 44100;
static const double msPerPattern = 16 * 60000.0 / 138.0;
// Correlation window (186 ms) and the search either side of the clock's own time.
static const int window = 8192;
static const int searchFrames = rate / 4;
// A match below this is not the soundtrack (silence, a fade): left out.
static const double weakestMatch = 0.9;

static double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the recording ---------------------------------------------------------------------------

// Frame `frame` of a stream of audio was heard at `seconds`.
struct HeardFrame {
    double seconds;
    double frame;
};

static pa_threaded_mainloop* loop;
static pa_stream* recordStream;
static std::mutex recordLock;
static std::vector<float> recorded;
static std::vector<HeardFrame> blocks; // by the record stream's latency report

static void onRead(pa_stream* s, size_t, void*)
{
    const void* data;
    size_t bytes;
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
        double arrived = now();
        pa_usec_t usec = 0;
        int negative = 0;
        // Before the drop: the latency of the first frame of this block.
        int known = pa_stream_get_latency(s, &usec, &negative) == 0;
        double latency = (negative ? -1.0 : 1.0) * usec / 1e6;
        int frames = (int)(bytes / sizeof(float));
        {
            std::lock_guard<std::mutex> guard(recordLock);
            if (known)
                blocks.push_back({arrived - latency, (double)recorded.size()});
            if (data)
                recorded.insert(recorded.end(), (const float*)data, (const float*)data + frames);
            else
                recorded.insert(recorded.end(), frames, 0.0f); // a hole
        }
        pa_stream_drop(s);
    }
}

static void onContext(pa_context* c, void*)
{
    pa_threaded_mainloop_signal(loop, 0);
}

// Starts recording the monitor, mono float at the mixing rate, in blocks of 5 ms.
static bool startRecording(const char* monitor)
{
    loop = pa_threaded_mainloop_new();
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "av-offset");
    pa_context_set_state_callback(context, onContext, nullptr);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_start(loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(state)) {
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        pa_threaded_mainloop_wait(loop);
    }
    pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, (uint32_t)rate, 1};
    recordStream = pa_stream_new(context, "monitor", &format, nullptr);
    pa_stream_set_read_callback(recordStream, onRead, nullptr);
    pa_buffer_attr attr = {};
    attr.maxlength = (uint32_t)-1;
    attr.fragsize = (uint32_t)(rate / 200 * sizeof(float));
    int ok = pa_stream_connect_record(recordStream, monitor, &attr,
                                      (pa_stream_flags_t)(PA_STREAM_INTERPOLATE_TIMING |
                                                          PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_ADJUST_LATENCY)) == 0;
    pa_threaded_mainloop_unlock(loop);
    return ok;
}

static void stopRecording()
{
    pa_threaded_mainloop_stop(loop);
}

// ---- the run -----------------------------------------------------------------------------------

struct Stamped {
    double seconds;
    double value;
};

static std::vector<Stamped> clockLines; // arrival, demo ms
static std::vector<Stamped> readToSwap; // arrival of the clock line, its frame's swap stamp
static std::vector<HeardFrame> played;  // the server's timing for the production's stream
static int playedRate;                  // that stream's rate

static void runTool(const char* command)
{
    if (std::system(command) != 0)
        std::fprintf(stderr, "av-offset: \"%s\" failed\n", command);
}

static std::atomic<int> playing;

// Sends Return to every top-level window of the production's title until the clock runs
// (xdotool's search does not see SDL's box): one of them is the box, which may not be mapped
// yet when its text reaches stderr, and the production's window ignores the key.
static void closeBox()
{
    const char* command = "for w in $(xwininfo -root -children | grep -F 'Smorlin.\":' | "
                          "awk '{print $1}'); do xdotool key --window $w Return; done";
    for (int attempt = 0; attempt < 60 && !playing; attempt++) {
        runTool(command);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// Reads the run's stderr until `seconds` of playback have been heard, stamping each line.
static void followRun(int err, double seconds, pid_t pid)
{
    std::string pending;
    double playingSince = -1.0;
    double lastClockArrival = -1.0;
    bool boxClosed = false;
    char buffer[4096];
    double start = now();
    while (playingSince < 0 ? now() - start < 120.0 : now() - playingSince < seconds) {
        pollfd fd = {err, POLLIN, 0};
        if (poll(&fd, 1, 200) <= 0) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            continue;
        }
        ssize_t n = read(err, buffer, sizeof buffer);
        double arrived = now();
        if (n <= 0)
            return;
        pending.append(buffer, (size_t)n);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("clock ", 0) == 0) {
                double ms = std::atof(line.c_str() + 6) * msPerPattern;
                clockLines.push_back({arrived, ms});
                lastClockArrival = arrived;
                if (playingSince < 0 && ms > 0.0) {
                    playingSince = arrived;
                    playing = 1;
                }
            } else if (line.rfind("played-stream ", 0) == 0) {
                played.clear();
                playedRate = std::atoi(line.c_str() + 14);
            } else if (line.rfind("played ", 0) == 0) {
                HeardFrame p;
                if (std::sscanf(line.c_str() + 7, "%lf %lf", &p.seconds, &p.frame) == 2)
                    played.push_back(p);
            } else if (line.rfind("swap ", 0) == 0) {
                if (lastClockArrival > 0)
                    readToSwap.push_back({lastClockArrival, std::atof(line.c_str() + 5)});
                lastClockArrival = -1.0;
            } else {
                std::fprintf(stderr, "run: %s\n", line.c_str());
                if (!boxClosed && line.find("swap_control") != std::string::npos) {
                    boxClosed = true;
                    std::thread(closeBox).detach();
                }
            }
        }
    }
}

// ---- the soundtrack ----------------------------------------------------------------------------

// The first `seconds` of data/soundtrack.ogg as a mono mix at the mixing rate, as the monitor
// gives it.
static std::vector<float> decodeSoundtrack(double seconds)
{
    std::vector<float> mono;
    OggVorbis_File file;
    if (ov_fopen("data/soundtrack.ogg", &file) != 0) {
        std::fprintf(stderr, "av-offset: data/soundtrack.ogg does not open\n");
        std::exit(1);
    }
    int channels = ov_info(&file, -1)->channels;
    if (ov_info(&file, -1)->rate != rate) {
        std::fprintf(stderr, "av-offset: data/soundtrack.ogg is not at %d Hz\n", rate);
        std::exit(1);
    }
    float** pcm;
    int section;
    long n;
    while (mono.size() < seconds * rate && (n = ov_read_float(&file, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < n; i++)
            mono.push_back(channels > 1 ? 0.5f * (pcm[0][i] + pcm[1][i]) : pcm[0][i]);
    ov_clear(&file);
    return mono;
}

// ---- alignment ---------------------------------------------------------------------------------

// Where the recording's window centred at `at` lies in the soundtrack, searched around
// `guess`: the soundtrack frame, and the normalized correlation of the match.
struct Match {
    int64_t frame;
    double strength;
};

static Match align(const std::vector<float>& recording, int64_t at,
                   const std::vector<float>& track, int64_t guess)
{
    const int size = 32768; // a power of two above window + 2 * searchFrames
    static float* a = fftwf_alloc_real(size);
    static float* b = fftwf_alloc_real(size);
    static fftwf_complex* fa = fftwf_alloc_complex(size / 2 + 1);
    static fftwf_complex* fb = fftwf_alloc_complex(size / 2 + 1);
    static fftwf_plan pa = fftwf_plan_dft_r2c_1d(size, a, fa, FFTW_ESTIMATE);
    static fftwf_plan pb = fftwf_plan_dft_r2c_1d(size, b, fb, FFTW_ESTIMATE);
    static fftwf_plan back = fftwf_plan_dft_c2r_1d(size, fa, a, FFTW_ESTIMATE);
    int64_t recStart = at - window / 2;
    int64_t trackStart = guess - window / 2 - searchFrames;
    if (recStart < 0 || at + window / 2 > (int64_t)recording.size() || trackStart < 0 ||
        trackStart + window + 2 * searchFrames > (int64_t)track.size())
        return {-1, 0.0};
    std::fill(a, a + size, 0.0f);
    std::fill(b, b + size, 0.0f);
    double recEnergy = 0.0;
    for (int i = 0; i < window; i++) {
        a[i] = recording[recStart + i];
        recEnergy += (double)a[i] * a[i];
    }
    for (int i = 0; i < window + 2 * searchFrames; i++)
        b[i] = track[trackStart + i];
    fftwf_execute(pa);
    fftwf_execute(pb);
    // conj(A) * B: the correlation at lag L is sum a[i] b[i + L].
    for (int k = 0; k <= size / 2; k++) {
        float re = fa[k][0] * fb[k][0] + fa[k][1] * fb[k][1];
        float im = fa[k][0] * fb[k][1] - fa[k][1] * fb[k][0];
        fa[k][0] = re;
        fa[k][1] = im;
    }
    fftwf_execute(back);
    std::vector<double> prefix(window + 2 * searchFrames + 1, 0.0);
    for (int i = 0; i < window + 2 * searchFrames; i++)
        prefix[i + 1] = prefix[i] + (double)b[i] * b[i];
    Match best = {-1, -2.0};
    for (int lag = 0; lag <= 2 * searchFrames; lag++) {
        double energy = prefix[lag + window] - prefix[lag];
        if (energy <= 0.0 || recEnergy <= 0.0)
            continue;
        double strength = a[lag] / size / std::sqrt(energy * recEnergy);
        if (strength > best.strength)
            best = {trackStart + lag + window / 2, strength};
    }
    return best;
}

// The frame of a stream that was heard at `t`, from the timings within a second of it: the
// median of their (heard less frame) line, so that one late answer or callback does not bend
// it. -1 when there is none.
static double frameHeardAt(const std::vector<HeardFrame>& timings, double t)
{
    std::vector<double> origins;
    for (const HeardFrame& h : timings)
        if (std::fabs(h.seconds - t) < 1.0)
            origins.push_back(h.seconds - h.frame / rate);
    if (origins.empty())
        return -1.0;
    std::nth_element(origins.begin(), origins.begin() + origins.size() / 2, origins.end());
    return (t - origins[origins.size() / 2]) * rate;
}

// The offset of the clock line `line` (ms, the picture ahead of the sound when positive) when
// `audio` is heard on `timings`, and the strength of its match; false when that stretch of
// audio is not placed in the track (the strength is `unplaced` when no timing was near).
static const double unplaced = -2.0;
static bool offsetOf(const Stamped& line, const std::vector<float>& audio,
                     const std::vector<HeardFrame>& timings, const std::vector<float>& track,
                     double* offset, double* strength)
{
    *strength = unplaced;
    double at = frameHeardAt(timings, line.seconds);
    if (at < 0)
        return false;
    Match m = align(audio, (int64_t)std::lround(at), track,
                    (int64_t)std::lround(line.value * rate / 1000.0));
    *strength = m.strength;
    if (m.strength < weakestMatch)
        return false;
    // The audio's frame `at` (fractional) is soundtrack frame m.frame plus the fraction.
    *offset = line.value - (m.frame + (at - std::round(at))) * 1000.0 / rate;
    return true;
}

static std::vector<float> readFloats(const char* path)
{
    std::vector<float> values;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return values;
    float buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0)
        values.insert(values.end(), buffer, buffer + n);
    std::fclose(f);
    return values;
}

struct Figures {
    double mean, spread, largest;
    size_t count;
};

static Figures figuresOf(const std::vector<double>& values)
{
    Figures f = {0.0, 0.0, 0.0, values.size()};
    for (double v : values) {
        f.mean += v;
        f.largest = std::max(f.largest, std::fabs(v));
    }
    f.mean /= std::max<size_t>(values.size(), 1);
    for (double v : values)
        f.spread += (v - f.mean) * (v - f.mean);
    f.spread = std::sqrt(f.spread / std::max<size_t>(values.size(), 1));
    return f;
}

static double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

int main(int argc, char** argv)
{
    double seconds = 25.0;
    std::string label = "pulseaudio";
    FILE* lines = nullptr;
    int i = 1;
    for (; i < argc && !std::strncmp(argv[i], "--", 2); i++) {
        if (!std::strcmp(argv[i], "--")) {
            i++;
            break;
        }
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--label") && i + 1 < argc)
            label = argv[++i];
        else if (!std::strcmp(argv[i], "--lines") && i + 1 < argc)
            lines = std::fopen(argv[++i], "w");
    }
    const char* monitor = std::getenv("GROBULANT_PULSE_MONITOR");
    if (i >= argc || !monitor) {
        std::fprintf(stderr, "usage: bench-av_offset [--seconds N] [--label NAME] [--] COMMAND..."
                             "\n  (with GROBULANT_PULSE_MONITOR set: run it through "
                             "scripts/av-offset)\n");
        return 2;
    }
    if (!startRecording(monitor)) {
        std::fprintf(stderr, "av-offset: cannot record %s\n", monitor);
        return 1;
    }
    int err[2];
    if (pipe(err) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    setenv("GROBULANT_DEBUG_CLOCK", "1", 1);
    char playedPath[] = "/tmp/av-offset-played.XXXXXX";
    int playedFile = mkstemp(playedPath);
    if (playedFile < 0)
        return 1;
    close(playedFile);
    setenv("GROBULANT_PLAYED_FILE", playedPath, 1);
    pid_t pid;
    extern char** environ;
    if (posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ) != 0) {
        std::fprintf(stderr, "av-offset: cannot start %s\n", argv[i]);
        return 1;
    }
    close(err[1]);
    // Windowed (Tab to Fullscreen, unchecked), then Run: a virtual display has one mode.
    std::thread(runTool, "xdotool search --sync --name '^ZINT$' >/dev/null && "
                         "xdotool key --delay 60 Tab space Return").detach();
    // The stamps are the measurement: a reader that waits for a core stamps lines late and
    // makes the clock look behind. Real-time priority where allowed (root), else as it is;
    // only now, so that the production does not inherit it.
    sched_param priority = {};
    priority.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0)
        std::fprintf(stderr, "av-offset: no real-time priority for the stamps; late stamps "
                             "under load will show as a clock behind\n");
    followRun(err[0], seconds, pid);
    runTool("xdotool key Escape");
    for (int wait = 0; wait < 50 && waitpid(pid, nullptr, WNOHANG) == 0; wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    stopRecording();

    std::vector<float> written = readFloats(playedPath);
    std::remove(playedPath);

    double lastMs = clockLines.empty() ? 0.0 : clockLines.back().value;
    std::vector<float> track = decodeSoundtrack(lastMs / 1000.0 + 2.0);
    // The played stamps when the run has them, of a stream at the soundtrack's rate (Wine's
    // may be at another, which the server converts); else the monitor is all there is.
    bool byPlayed = !played.empty() && !written.empty() && playedRate == rate;
    std::vector<double> offsets, byMonitor;
    double first = -1.0, last = -1.0;
    size_t weak = 0;
    for (const Stamped& line : clockLines) {
        if (line.value < 1000.0)
            continue;
        double monitorOffset = 0.0, monitorStrength;
        if (offsetOf(line, recorded, blocks, track, &monitorOffset, &monitorStrength))
            byMonitor.push_back(monitorOffset);
        double offset = monitorOffset, strength = monitorStrength;
        bool placed = byPlayed ? offsetOf(line, written, played, track, &offset, &strength)
                               : monitorStrength >= weakestMatch;
        if (!placed) {
            weak += strength > unplaced; // heard at a known moment, but not matched
            continue;
        }
        offsets.push_back(offset);
        if (lines)
            std::fprintf(lines, "%.3f %.1f %.2f %.3f\n", line.seconds - clockLines[0].seconds,
                         line.value, offset, strength);
        if (first < 0)
            first = line.seconds;
        last = line.seconds;
    }
    int backwards = 0;
    for (size_t k = 1; k < clockLines.size(); k++)
        backwards += clockLines[k].value < clockLines[k - 1].value;
    std::vector<double> swaps;
    for (const Stamped& s : readToSwap)
        swaps.push_back((s.value - s.seconds) * 1000.0);
    std::printf("av-offset: %zu clock lines, %zu matched (%zu too weak to place); %zu timings "
                "of the production's stream, %zu of the monitor's\n",
                clockLines.size(), offsets.size(), weak, played.size(), blocks.size());
    if (offsets.empty()) {
        std::printf("av-offset: nothing to measure\n");
        return 1;
    }
    Figures f = figuresOf(offsets), m = figuresOf(byMonitor);
    if (byPlayed)
        std::printf("heard: by the server's timing for the production's stream; by the monitor's "
                    "record latency instead (which leaves out what the monitor holds back) the "
                    "offset would read: mean %.2f ms, spread %.2f ms\n",
                    m.mean, m.spread);
    else
        std::printf("heard: by the monitor's record latency, since the run has no played stamps "
                    "of a stream at %d Hz (it reads 0.8 to 2.5 ms high on PulseAudio 16.1)\n",
                    rate);
    if (!swaps.empty()) {
        double swap = median(swaps);
        std::printf("read-to-swap: median %.1f ms over %zu frames; picture-to-heard: mean %.1f ms"
                    "\n",
                    swap, swaps.size(), f.mean - swap);
    }
    std::printf("clock: %d backward steps among the clock lines\n", backwards);
    std::printf("offset: median %.2f ms\n", median(offsets));
    std::printf("offset: mean %.2f ms, spread %.2f ms, largest %.2f ms over %.0f s (%s)\n",
                f.mean, f.spread, f.largest, last - first, label.c_str());
    return 0;
}
