// Turns the tables of the score into notes: for every sixteenth of every section, each part
// reads its grid at the section-relative step and plays what it finds.
#include "render.h"

#include "drums.h"
#include "instruments.h"
#include "score.h"

#include <cstdio>
#include <cstring>
#include <string>

// Performs the score in one pass: performScore sizes the desk from the track length and the kick
// positions, opens a bus per part, then plays the sections in table order and the events after
// them. Within a section the relative step rel picks chord, brightness and grid character, while
// the absolute step s gives the time in frames. Grids shorter than a section loop, so one bar can
// fill any length.
static const int stepsPerPattern = 64;
static const int stepsPerBar = 16;
// Both markers are negative, so token < 0 separates them from notes; noteNumber's failure value,
// -3, differs from both.
static const int tokenHold = -1;
static const int tokenRest = -2;

// A grid without its bar separators.
static std::string gridSteps(const char* grid)
{
    // Separators go before any indexing, so a step is simply a position in the string. A grid
    // needs at least one step character, since its readers take the step modulo its length.
    std::string steps;
    for (const char* c = grid; *c; c++)
        if (*c != '|' && *c != ' ')
            steps += *c;
    return steps;
}

// MIDI note of a name like "A5" or "C#6"; -3 if it is not one.
static int noteNumber(const char* token, int length)
{
    // Semitones above C, because the octave number changes at C: B5 is 83, C6 is 84.
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (length < 2 || token[0] < 'A' || token[0] > 'G')
        return -3;
    int note = semitones[token[0] - 'A'];
    int i = 1;
    // An accidental moves i past itself; exactly one octave digit must remain, so "A#" and "C10"
    // both fail.
    if (token[i] == '#' || token[i] == 'b')
        note += token[i++] == '#' ? 1 : -1;
    if (i != length - 1 || token[i] < '0' || token[i] > '9')
        return -3;
    // A5 is 9 + 12 * 6 = 81. The lowest valid name, Cb0, gives 11, so a negative result can only
    // mean failure.
    return note + 12 * (token[i] - '0' + 1);
}

// The tokens of a melody: note numbers, tokenHold and tokenRest.
static bool melodyTokens(const char* section, const char* melody, std::vector<int>* tokens)
{
    tokens->clear();
    const char* c = melody;
    while (*c) {
        if (*c == ' ' || *c == '|') {
            c++;
            continue;
        }
        int length = (int)std::strcspn(c, " |");
        if (length == 1 && *c == '-')
            tokens->push_back(tokenHold);
        else if (length == 1 && *c == '.')
            tokens->push_back(tokenRest);
        else {
            int note = noteNumber(c, length);
            if (note < 0) {
                std::fprintf(stderr, "soundtrack score, section \"%s\": \"%.*s\" is not a note\n", section, length, c);
                return false;
            }
            tokens->push_back(note);
        }
        c += length;
    }
    // Chords change once per bar, so whole bars keep a looping melody in step with them. Refusing
    // an empty melody also keeps the modulo in playLeadLine from dividing by zero.
    if (tokens->empty() || tokens->size() % stepsPerBar != 0) {
        std::fprintf(stderr, "soundtrack score, section \"%s\": a melody of %zu steps is not whole bars\n",
                     section, tokens->size());
        return false;
    }
    return true;
}

// Any other character, rests included, gives 0, which playDrums and kickFrames take as no hit.
static float drumVelocity(char c)
{
    return c == 'X' ? 1.0f : c == 'x' ? 0.8f : c == 'o' ? 0.45f : 0.0f;
}

// Number of steps a note at `rel` sounds: itself plus the holds after it, cut at the section end.
static int heldSteps(const std::string& grid, int rel, int sectionSteps)
{
    // The index wraps, so a hold can run on into the next repeat of the grid. With padBars the
    // count stops at 16, on the next 'x'.
    int n = 1;
    while (rel + n < sectionSteps && grid[(rel + n) % grid.size()] == '-')
        n++;
    return n;
}

// The same count for a parsed melody: "E5 - -" gives 3.
static int heldTokens(const std::vector<int>& tokens, int rel, int sectionSteps)
{
    int n = 1;
    while (rel + n < sectionSteps && tokens[(rel + n) % tokens.size()] == tokenHold)
        n++;
    return n;
}

// Frames from step `s` to step `s + steps`, shortened to a fraction so repeated notes detach.
static long gateFrames(int s, int steps, float fraction)
{
    // Both ends are absolute positions, so a fraction of 1 ends exactly on the frame where the
    // next step begins.
    return (long)((frameOfStep(s + steps) - frameOfStep(s)) * fraction);
}

// Velocity of a drum grid at a section-relative step; 0 when the part is silent.
static float gridVelocity(const char* grid, int rel)
{
    if (!grid)
        return 0.0f;
    std::string steps = gridSteps(grid);
    return drumVelocity(steps[rel % steps.size()]);
}

static void playDrums(Performance* p, const Section& sec, int rel, long at)
{
    float v;
    if ((v = gridVelocity(sec.kick, rel)) > 0.0f)
        drumKick(&p->parts[PART_KICK], at, v, sec.kickDecay);
    if ((v = gridVelocity(sec.clap, rel)) > 0.0f)
        drumClap(&p->parts[PART_SNARE], at, v);
    if ((v = gridVelocity(sec.snare, rel)) > 0.0f)
        drumSnare(&p->parts[PART_SNARE], at, v);
    if ((v = gridVelocity(sec.hat, rel)) > 0.0f)
        drumHat(&p->parts[PART_HATS], at, v, 0.03f, 0.25f);
    if ((v = gridVelocity(sec.openHat, rel)) > 0.0f)
        drumHat(&p->parts[PART_HATS], at, v, 0.12f, -0.25f);
}

// Holds and rests return early: heldSteps has already counted the holds into the note before them.
// The caller makes sure the section has a bass grid.
static void playBassLine(Performance* p, const Section& sec, const Chord& chord, int s, int rel,
                         int sectionSteps, float bright)
{
    std::string grid = gridSteps(sec.bass);
    char c = grid[rel % grid.size()];
    if (c != 'r' && c != 'R' && c != 'f')
        return;
    // Root, octave or fifth: over Am 45, 57 or 52.
    int pitch = chord.root + (c == 'R' ? 12 : c == 'f' ? 7 : 0);
    int steps = heldSteps(grid, rel, sectionSteps);
    Note note = {frameOfStep(s), gateFrames(s, steps, 0.75f), (float)pitch, 0.8f, bright, 0.0f};
    // The punch sounds an octave lower, on the channel that is not ducked: it lands with the kick,
    // and the side-chain would push it down.
    if (sec.bassSound == BASS_PUNCH) {
        note.pitch -= 12;
        playBass(&p->parts[PART_THUMP], note, BASS_PUNCH);
    } else {
        // Upper case in an acid line opens the filter further, like a 303's accent.
        if (sec.bassSound == BASS_ACID && c == 'R')
            note.bright = 1.0f;
        playBass(&p->parts[PART_BASS], note, sec.bassSound);
    }
}

// Plays one note per chord tone, all with the same start and gate; shift is in semitones.
static void playChord(Bus* bus, const Chord& chord, long at, long gate, int shift, float velocity,
                      float bright, void (*instrument)(Bus*, const Note&))
{
    for (int tone : chord.tones)
        instrument(bus, Note{at, gate, (float)(tone + shift), velocity, bright, 0.0f});
}

static void playHarmony(Performance* p, const Section& sec, const Chord& chord, int s, int rel,
                        int sectionSteps, float bright)
{
    long at = frameOfStep(s);
    if (sec.pad) {
        std::string grid = gridSteps(sec.pad);
        // The chord is taken where the pad is struck, and a longer hold keeps it through later
        // chord changes.
        if (grid[rel % grid.size()] == 'x')
            playChord(&p->parts[PART_PAD], chord, at, gateFrames(s, heldSteps(grid, rel, sectionSteps), 1.0f),
                      0, 0.5f, bright, playPad);
    }
    if (sec.stab) {
        std::string grid = gridSteps(sec.stab);
        if (grid[rel % grid.size()] == 'x')
            playChord(&p->parts[PART_STAB], chord, at, gateFrames(s, 1, 0.8f), 12 + sec.lift, 0.5f, bright, playStab);
    }
    if (sec.arp) {
        std::string grid = gridSteps(sec.arp);
        char c = grid[rel % grid.size()];
        if (c >= '0' && c <= '9') {
            // Digits count upwards through the chord, three to the octave: 5 over Am is tone 2,
            // 64, plus 12 for 5 / 3 = 1 and 12 for the arp's register, so 88 before lift.
            int d = c - '0';
            float pitch = (float)(chord.tones[d % 3] + 12 * (d / 3) + 12 + sec.lift);
            playPluck(&p->parts[PART_ARP],
                      Note{at, gateFrames(s, 1, 0.9f), pitch, 0.5f, bright, rel % 2 ? 0.35f : -0.35f});
        }
    }
}

static void playScratches(Performance* p, const Section& sec, int s, int rel, int sectionSteps)
{
    std::string grid = gridSteps(sec.scratch);
    char c = grid[rel % grid.size()];
    if (c != 'f' && c != 'b' && c != 'c')
        return;
    ScratchStroke stroke = c == 'f' ? SCRATCH_FORWARD : c == 'b' ? SCRATCH_BACK : SCRATCH_CHIRP;
    int steps = heldSteps(grid, rel, sectionSteps);
    // The gate is the full span, as playScratch fades both ends itself. A stroke travels 0.09 s
    // plus 0.05 s per step through a 0.6 s record, so keep it to ten steps at most, which take
    // 0.59 s.
    Note note = {frameOfStep(s), frameOfStep(s + steps) - frameOfStep(s), 0.0f, 0.9f, 1.0f,
                 rel % 2 ? 0.15f : -0.15f};
    playScratch(&p->parts[PART_SCRATCH], note, stroke);
}

static void playLeadLine(Performance* p, const Section& sec, const std::vector<int>& tokens, int s,
                         int rel, int sectionSteps, float bright)
{
    int token = tokens[rel % tokens.size()];
    if (token < 0)
        return;
    int steps = heldTokens(tokens, rel, sectionSteps);
    // The melody sounds as written: lift moves only the stabs and the arp.
    Note note = {frameOfStep(s), gateFrames(s, steps, 0.92f), (float)token, 0.55f, bright, 0.0f};
    if (sec.leadSound == LEAD_BELL)
        playBell(&p->parts[PART_LEAD], note);
    else
        playLead(&p->parts[PART_LEAD], note);
}

// The hits where the picture flashes: a crash and a chord stab on the pattern's beat 0 and 8.
static void playAccent(Performance* p, const Section& sec, const Chord& chord, int s, float bright)
{
    // Counted from the start of the track, not of the section: a section starting at 14.5 begins
    // on step 928, and 928 % 64 = 32, so it opens on beat 8.
    int beatStep = s % stepsPerPattern;
    bool downbeat = sec.accent == ACCENT_BEATS_0_AND_8 && beatStep == 0;
    bool middle = sec.accent != ACCENT_NONE && beatStep == stepsPerPattern / 2;
    if (!downbeat && !middle)
        return;
    long at = frameOfStep(s);
    drumCrash(&p->parts[PART_FX], at, downbeat ? 0.8f : 0.55f);
    playChord(&p->parts[PART_STAB], chord, at, gateFrames(s, 2, 0.9f), 12 + sec.lift, 0.8f, bright, playStab);
}

// Plays the steps from first up to but not including last, so adjoining sections share none. A bad
// melody stops the section before its first note, but sections played earlier stay on the desk.
static bool performSection(Performance* p, const Section& sec)
{
    int first = (int)(sec.from * stepsPerPattern), last = (int)(sec.to * stepsPerPattern);
    int sectionSteps = last - first;
    std::vector<int> lead;
    if (sec.lead && !melodyTokens(sec.name, sec.lead, &lead))
        return false;
    for (int s = first; s < last; s++) {
        int rel = s - first;
        // The progression restarts with each section: step 40 lies in bar 2 and takes the third
        // chord.
        const Chord& chord = chords[sec.progression[(rel / stepsPerBar) % 4]];
        // Multiplying by rel first keeps the division in floating point. From 0.3 to 0.9 over 96
        // steps, step 48 gives 0.6.
        float bright = sec.bright0 + (sec.bright1 - sec.bright0) * rel / sectionSteps;
        playDrums(p, sec, rel, frameOfStep(s));
        if (sec.bass)
            playBassLine(p, sec, chord, s, rel, sectionSteps, bright);
        playHarmony(p, sec, chord, s, rel, sectionSteps, bright);
        if (sec.scratch)
            playScratches(p, sec, s, rel, sectionSteps);
        if (sec.lead)
            playLeadLine(p, sec, lead, s, rel, sectionSteps, bright);
        playAccent(p, sec, chord, s, bright);
    }
    return true;
}

// A snare roll that doubles its rate twice: quarters, eighths, then sixteenths for the last half.
static void playRoll(Performance* p, const Event& e)
{
    int first = (int)(e.from * stepsPerPattern), last = (int)(e.to * stepsPerPattern);
    for (int s = first; s < last; s++) {
        float u = (float)(s - first) / (last - first);
        // Over 16 steps the hits fall on 0, then 4 and 6, then 8 to 15, while the level climbs
        // with the square of u.
        int every = u < 0.25f ? 4 : u < 0.5f ? 2 : 1;
        if ((s - first) % every == 0)
            drumSnare(&p->parts[PART_SNARE], frameOfStep(s), e.velocity * (0.3f + 0.7f * u * u));
    }
}

// Only risers and rolls read e.to; impacts and crashes are given just a start.
static void performEvent(Performance* p, const Event& e)
{
    long at = frameOfStep(e.from * stepsPerPattern);
    switch (e.kind) {
    case EVENT_RISER:
        fxRiser(&p->parts[PART_FX], at, frameOfStep(e.to * stepsPerPattern) - at, e.velocity, 250.0f, 9000.0f);
        break;
    case EVENT_ROLL:
        playRoll(p, e);
        break;
    case EVENT_IMPACT:
        fxImpact(&p->parts[PART_FX], at, e.velocity);
        break;
    case EVENT_CRASH:
        drumCrash(&p->parts[PART_FX], at, e.velocity);
        break;
    }
}

// Where every kick falls: the side-chain must know them before the music is played.
static std::vector<long> kickFrames()
{
    std::vector<long> kicks;
    for (int i = 0; i < sectionCount; i++) {
        const Section& sec = sections[i];
        int first = (int)(sec.from * stepsPerPattern), last = (int)(sec.to * stepsPerPattern);
        // Uses the same step range and test as performSection and playDrums, so the ducking meets
        // the kicks that are played; change them together.
        for (int s = first; s < last; s++)
            if (gridVelocity(sec.kick, s - first) > 0.0f)
                kicks.push_back(frameOfStep(s));
    }
    return kicks;
}

bool performScore(Performance* p)
{
    p->frames = frameOfStep(trackPatterns * stepsPerPattern);
    deskInit(&p->desk, p->frames, kickFrames());
    // Each bus keeps the address of p->desk, so the Performance must stay where it is in memory
    // from here on.
    for (int k = 0; k < PART_COUNT; k++)
        p->parts[k] = deskChannel(&p->desk, (Part)k);
    for (int i = 0; i < sectionCount; i++)
        if (!performSection(p, sections[i]))
            return false;
    for (int i = 0; i < eventCount; i++)
        performEvent(p, events[i]);
    return true;
}
