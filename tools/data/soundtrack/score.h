// The score: chords, drum grids, bass figures, melodies and the arrangement, as tables.
//
// Grids are strings with one character per sixteenth; '|' and spaces only separate bars for the
// eye. Drums: 'X' accent, 'x' normal, 'o' soft, '.' rest. Bass: 'r' chord root, 'R' root an
// octave up, 'f' fifth, '-' hold, '.' rest. Arpeggios: a digit picks a chord tone counting
// upwards over two octaves. Scratches: 'f' forward stroke, 'b' back stroke, 'c' chirp, '-'
// lengthens the stroke. Melodies are space-separated tokens, one per sixteenth: a note name
// ("A5", "C#6"), '-' hold or '.' rest.
//
// Positions are in patterns of 16 beats (64 sixteenths); a pattern's own grids and melodies
// start again at the start of every section and repeat through it.
#pragma once

#include "instruments.h"

struct Chord {
    int root;     // bass root, between E2 and D#3
    int tones[3]; // voicing for pads and stabs, around middle C
};

enum ChordName { CHORD_AM, CHORD_F, CHORD_C, CHORD_G, CHORD_EM, CHORD_COUNT };
extern const Chord chords[CHORD_COUNT];

// Where the picture flashes: the downbeat and beat 8 of every pattern, or beat 8 alone.
enum Accent { ACCENT_NONE, ACCENT_BEATS_0_AND_8, ACCENT_BEAT_8 };
enum LeadSound { LEAD_SAW, LEAD_BELL };

// Parts left out of a row stay silent.
struct Section {
    float from, to;
    const char* name;             // names the section in messages about its tables
    const ChordName* progression; // one chord per bar, four bars, repeating
    Accent accent = ACCENT_NONE;
    const char* kick = nullptr;
    float kickDecay = 0.16f;      // seconds; shorter leaves the space between beats empty
    const char* clap = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;
    const char* openHat = nullptr;
    const char* scratch = nullptr;
    const char* bass = nullptr;
    BassSound bassSound = BASS_ROLLING;
    const char* pad = nullptr;
    const char* stab = nullptr;
    const char* arp = nullptr;
    const char* lead = nullptr;
    LeadSound leadSound = LEAD_SAW;
    int lift = 0;                 // semitones added to stabs and arpeggios
    float bright0, bright1;       // filter opening at the start and the end of the section
};

extern const Section sections[];
extern const int sectionCount;

enum EventKind { EVENT_RISER, EVENT_ROLL, EVENT_IMPACT, EVENT_CRASH };

struct Event {
    EventKind kind;
    float from, to; // to is unused by single hits
    float velocity;
};

extern const Event events[];
extern const int eventCount;

// Length of the track, and the fade at its end, in patterns.
extern const float trackPatterns;
extern const float fadeFrom, fadeTo;
