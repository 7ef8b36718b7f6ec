// The score of the soundtrack, in A minor at 138 BPM, following the picture pattern by pattern.
#include "score.h"

// Holds the music as tables that performScore walks: chords, grids with one character per step,
// melodies as note names, and sections and events that place them in time. Positions count
// patterns of 64 sixteenths, so 0.5 is two bars. Grids and melodies loop within a section and
// restart with the next one, while events lie across sections on the same time line. Chords are
// indexed by ChordName, so their rows must keep that enum's order; each has a root for the bass
// and three rising tones for pad, stab and arp.
const Chord chords[CHORD_COUNT] = {
    {45, {57, 60, 64}}, // Am: A  C  E
    {41, {57, 60, 65}}, // F:  A  C  F
    {48, {55, 60, 64}}, // C:  G  C  E
    {43, {55, 59, 62}}, // G:  G  B  D
    {40, {55, 59, 64}}, // Em: G  B  E
};

// One chord per bar and always four entries, since performSection takes the bar modulo 4. Melodies
// are written over these bars, so the two must change together.
static const ChordName progressionMain[4] = {CHORD_AM, CHORD_F, CHORD_C, CHORD_G};
// Pairs with leadBreak, whose first three bars spell out F, G and Em before the fourth rests on
// Am.
static const ChordName progressionBreak[4] = {CHORD_F, CHORD_G, CHORD_EM, CHORD_AM};
// The same chord in each bar, to go with the single held chord of padHold.
static const ChordName progressionHome[4] = {CHORD_AM, CHORD_AM, CHORD_AM, CHORD_AM};

// ---- drums -----------------------------------------------------------------------------------
static const char kickFour[] = "X...x...x...x...";
static const char kickBars[] = "x...............";
// Steps 0, 6 and 8, with a pick-up on step 14 of the second bar. bassBreak has its notes on the
// same steps, so keep the two in line.
static const char kickBreak[] = "x.....x.x.......|x.....x.x.....x.";
// Beats two and four: a snare grid under the scratches, a clap grid in later sections.
static const char backbeat[] = "....x.......x...";
// The backbeat with a short clap fill closing every second pattern.
static const char backbeatFill[] = "....x.......x...|....x.......x...|....x.......x...|....x.......x...|"
                                   "....x.......x...|....x.......x...|....x.......x...|....x.......x.xx";
// The beats sound at 0.8, the eighths between them at 0.45.
static const char hatEighths[] = "x.o.x.o.x.o.x.o.";
static const char hatSoft[] = "o...o...o...o...";
// Closed hats leave room for the open hat on the off-beats.
static const char hatSixteenths[] = "xo.oxo.oxo.oxo.o";
// Leaves no gaps, so with openOffbeat the closed and open hats strike together on steps 2, 6, 10
// and 14.
static const char hatDrive[] = "xoxoxoxoxoxoxoxo";
static const char openOffbeat[] = "..x...x...x...x.";

// ---- bass ------------------------------------------------------------------------------------
static const char bassRolling[] = ".rrr.rrr.rrr.rRr";
// Falls on the kicks of kickFour, the third note an octave up. Each is held for two steps, which
// playBassLine shortens to one and a half, leaving the second half of the beat open.
static const char bassThump[] = "r-..r-..R-..r-..";
static const char bassBreak[] = "r-....r-r-......|r-....r-r-....R-";
// With no holds, each note lasts three quarters of a step. R notes play at full brightness, so
// they stand out most early in the acid section, 1.0 against 0.3, until the ramp catches up.
static const char bassAcid[] = "rrR.rfrRr.Rrf.rR|rrR.rfrRrRr.fRr.";

// ---- harmony ---------------------------------------------------------------------------------
static const char padBars[] = "x---------------";
// The chord is read only on the first step and then held for 64, so chord changes in the later
// bars would not be heard.
static const char padHold[] = "x---------------|----------------|----------------|----------------";
static const char stabOffbeat[] = "..x...x..x..x.x.";
// 0 to 2 are the chord tones, 3 to 5 the same an octave higher. Over Am the bar opens with 69, 72,
// 76, 84 before any lift.
static const char arpRun[] = "0124210124542102";
// Upper octave only, on every second step. With the bass stretch's lift of 12, a 3 over Am is 57 +
// 12 + 12 + 12 = 93, far above the thump at 33 and 45.
static const char arpHigh[] = "3.4.5.4.3.5.4.3.";

// ---- scratches over the break ----------------------------------------------------------------
static const char scratchCuts[] = "f-b-f-b-fbfbf-b-|f.f.b.b.f---b---|f-b-fbfbc.c.c.c.|fbfbfbfbf-b-fbfb";

// ---- melodies --------------------------------------------------------------------------------
// The motif: a question over Am and F, its answer over C and G.
static const char leadMotif[] =
    "E5 - - A5 - - C6 - - - B5 - A5 - - - | C6 - - A5 - - F5 - - - A5 - C6 - - - | "
    "G5 - - C6 - - E6 - - - D6 - C6 - - - | B5 - - D6 - - G5 - - - A5 - B5 - - -";
// The motif an octave up, clear of the bass band the growth scene listens to.
static const char leadMotifHigh[] =
    "E6 - - A6 - - C7 - - - B6 - A6 - - - | C7 - - A6 - - F6 - - - A6 - C7 - - - | "
    "G6 - - C7 - - E7 - - - D7 - C7 - - - | B6 - - D7 - - G6 - - - A6 - B6 - - -";
// The theme: the motif with pick-ups, then an answer that climbs.
static const char leadTheme[] =
    "E5 - - A5 - - C6 - - - B5 - A5 - E5 - | C6 - - A5 - - F5 - - - A5 - C6 - F6 - | "
    "E6 - - C6 - - G5 - - - C6 - E6 - G6 - | D6 - - B5 - - G5 - - - A5 - B5 - D6 - | "
    "E6 - - D6 - - C6 - - - B5 - C6 - - - | A5 - - C6 - - F6 - - - E6 - C6 - - - | "
    "G6 - - E6 - - C6 - - - D6 - E6 - - - | D6 - - - - - B5 - - - G5 - B5 - D6 -";
// The breakdown: the motif slowed to long bell notes over the new chords.
static const char leadBreak[] =
    "C6 - - - - - A5 - - - - - F5 - - - | D6 - - - - - B5 - - - - - G5 - - - | "
    "E6 - - - - - B5 - - - - - G5 - - - | E6 - - - - - - - - - - - C6 - B5 - | "
    "C6 - - A5 - - F5 - - - A5 - C6 - - - | D6 - - B5 - - G5 - - - B5 - D6 - - - | "
    "E6 - - B5 - - G5 - - - B5 - E6 - - - | A6 - - - - - - - - - - - - - - -";
// The climax: the theme an octave up, reaching for the top.
static const char leadClimax[] =
    "A6 - - G6 - - E6 - - - C6 - E6 - A6 - | A6 - - C7 - - A6 - - - F6 - C6 - - - | "
    "G6 - - E6 - - G6 - - - C7 - B6 - G6 - | B6 - - - - - D7 - - - B6 - G6 - - - | "
    "C7 - - B6 - - A6 - - - E6 - A6 - C7 - | C7 - - A6 - - F6 - - - A6 - C7 - - - | "
    "E7 - - D7 - - C7 - - - G6 - E6 - G6 - | D7 - - - - - - - B6 - - - D7 - - -";

// ---- arrangement -----------------------------------------------------------------------------
// Sections follow the picture: record intro, scratched record, tunnel rise, the full beat with
// flashes on beats 0 and 8, the bass-driven growth scene (low end on the beats only), the
// breakdown without flashes, the main part and the outro that fades with the picture.
const Section sections[] = {
    {.from = 0, .to = 1, .name = "intro", .progression = progressionMain, .pad = padBars,
     .arp = arpRun, .bright0 = 0.3f, .bright1 = 0.45f},
    {.from = 1, .to = 2, .name = "intro with hats", .progression = progressionMain,
     .kick = kickBars, .hat = hatSoft, .pad = padBars, .arp = arpRun, .bright0 = 0.45f,
     .bright1 = 0.6f},
    {.from = 2, .to = 4, .name = "scratched record", .progression = progressionMain,
     .kick = kickBreak, .snare = backbeat, .hat = hatEighths, .scratch = scratchCuts,
     .bass = bassBreak, .bassSound = BASS_PUNCH, .pad = padBars, .bright0 = 0.4f, .bright1 = 0.5f},
    {.from = 4, .to = 5.5f, .name = "rise", .progression = progressionMain, .kick = kickFour,
     .hat = hatSixteenths, .bass = bassRolling, .pad = padBars, .arp = arpRun, .bright0 = 0.3f,
     .bright1 = 0.9f},
    {.from = 5.5f, .to = 6, .name = "lift-off", .progression = progressionMain, .pad = padBars,
     .arp = arpRun, .bright0 = 0.9f, .bright1 = 1.0f},
    {.from = 6, .to = 8, .name = "drop", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .arp = arpRun, .bright0 = 0.8f, .bright1 = 0.8f},
    {.from = 8, .to = 10, .name = "drop with motif", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .lead = leadMotif, .bright0 = 0.8f, .bright1 = 0.9f},
    {.from = 10, .to = 10.5f, .name = "tunnel fill", .progression = progressionMain,
     .hat = hatSixteenths, .pad = padBars, .arp = arpRun, .bright0 = 0.6f, .bright1 = 1.0f},
    {.from = 10.5f, .to = 12.5f, .name = "bass stretch", .progression = progressionMain,
     .accent = ACCENT_BEAT_8, .kick = kickFour, .kickDecay = 0.08f, .clap = backbeat,
     .hat = hatSixteenths, .openHat = openOffbeat, .bass = bassThump, .bassSound = BASS_PUNCH,
     .arp = arpHigh, .lift = 12, .bright0 = 0.7f, .bright1 = 0.8f},
    {.from = 12.5f, .to = 14.5f, .name = "bass stretch with high motif", .progression = progressionMain,
     .accent = ACCENT_BEAT_8, .kick = kickFour, .kickDecay = 0.08f, .clap = backbeat,
     .hat = hatSixteenths, .openHat = openOffbeat, .bass = bassThump, .bassSound = BASS_PUNCH,
     .arp = arpHigh, .lead = leadMotifHigh, .lift = 12, .bright0 = 0.8f, .bright1 = 0.9f},
    {.from = 14.5f, .to = 16.5f, .name = "groove with motif", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .arp = arpRun,
     .lead = leadMotif, .bright0 = 0.7f, .bright1 = 0.8f},
    {.from = 16.5f, .to = 20.5f, .name = "groove with theme", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .lead = leadTheme, .bright0 = 0.8f, .bright1 = 1.0f},
    {.from = 20.5f, .to = 22.5f, .name = "breakdown", .progression = progressionBreak,
     .pad = padBars, .arp = arpRun, .lead = leadBreak, .leadSound = LEAD_BELL, .bright0 = 0.2f,
     .bright1 = 1.0f},
    {.from = 22.5f, .to = 26.5f, .name = "climax", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .arp = arpRun, .lead = leadClimax, .bright0 = 1.0f, .bright1 = 1.0f},
    {.from = 26.5f, .to = 28.5f, .name = "climax, driving", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatDrive,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .arp = arpRun, .lead = leadClimax, .lift = 12, .bright0 = 1.0f, .bright1 = 1.0f},
    {.from = 28.5f, .to = 30.5f, .name = "acid", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeat, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassAcid, .bassSound = BASS_ACID, .bright0 = 0.3f,
     .bright1 = 1.0f},
    {.from = 30.5f, .to = 32.5f, .name = "return of the theme", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatSixteenths,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .arp = arpRun, .lead = leadTheme, .bright0 = 0.9f, .bright1 = 1.0f},
    {.from = 32.5f, .to = 36.5f, .name = "final climax", .progression = progressionMain,
     .accent = ACCENT_BEATS_0_AND_8, .kick = kickFour, .clap = backbeatFill, .hat = hatDrive,
     .openHat = openOffbeat, .bass = bassRolling, .pad = padBars, .stab = stabOffbeat,
     .arp = arpRun, .lead = leadClimax, .bright0 = 1.0f, .bright1 = 1.0f},
    {.from = 36.5f, .to = 38.5f, .name = "outro", .progression = progressionMain,
     .kick = kickFour, .hat = hatSixteenths, .openHat = openOffbeat, .bass = bassRolling,
     .pad = padBars, .arp = arpRun, .lead = leadMotif, .bright0 = 0.8f, .bright1 = 0.4f},
    {.from = 38.5f, .to = 39.5f, .name = "outro without drums", .progression = progressionMain,
     .pad = padBars, .arp = arpRun, .bright0 = 0.4f, .bright1 = 0.15f},
    {.from = 39.5f, .to = 40.5f, .name = "last chord", .progression = progressionHome,
     .pad = padHold, .bright0 = 0.3f, .bright1 = 0.1f},
};
// The sections run end to end from 0 to 40.5. Each one's end must equal the next one's start, or
// there is a gap without notes or two sections sound at once. Keep them in time order, as
// kickFrames lists the kicks in table order.
const int sectionCount = sizeof sections / sizeof sections[0];

// Kind, start, end and velocity; the end is 0 where performEvent does not read it. Risers and
// rolls end on a section boundary: those from 4 and 4.5 both lead into the impact at 6, where the
// drop begins. Each event carries its own position, so row order does not affect timing.
const Event events[] = {
    {EVENT_RISER, 1.5f, 2.0f, 0.4f},   {EVENT_CRASH, 2.0f, 0, 0.7f},
    {EVENT_RISER, 4.0f, 6.0f, 0.8f},   {EVENT_ROLL, 4.5f, 6.0f, 0.7f},
    {EVENT_IMPACT, 6.0f, 0, 1.0f},     {EVENT_ROLL, 10.0f, 10.5f, 0.7f},
    {EVENT_RISER, 10.0f, 10.5f, 0.6f}, {EVENT_ROLL, 14.25f, 14.5f, 0.5f},
    {EVENT_ROLL, 19.5f, 20.5f, 0.7f},  {EVENT_RISER, 19.5f, 20.5f, 0.7f},
    {EVENT_CRASH, 20.5f, 0, 0.6f},     {EVENT_RISER, 20.5f, 22.5f, 0.9f},
    {EVENT_ROLL, 21.5f, 22.5f, 0.7f},  {EVENT_IMPACT, 22.5f, 0, 1.0f},
    {EVENT_RISER, 30.0f, 30.5f, 0.6f}, {EVENT_IMPACT, 30.5f, 0, 0.8f},
    {EVENT_ROLL, 35.5f, 36.5f, 0.7f},  {EVENT_RISER, 35.5f, 36.5f, 0.7f},
    {EVENT_CRASH, 36.5f, 0, 0.8f},     {EVENT_CRASH, 38.5f, 0, 0.6f},
};
const int eventCount = sizeof events / sizeof events[0];

// Sets the length of the whole track, 40.75 * 64 = 2608 steps, one bar more than the sections
// fill. It must not be less than fadeTo, or the track would end before the fade reaches silence.
const float trackPatterns = 40.75f;
// The fade begins halfway through the outro without drums. Its cosine still gives 0.75 when the
// last chord enters at 39.5, then 0.5 at 39.75 and 0 at 40.5, where that chord's section ends.
const float fadeFrom = 39.0f, fadeTo = 40.5f;
