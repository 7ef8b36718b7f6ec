// The tonal instruments: basses, pad, stab, pluck, lead, bell and the record scratch. Each plays
// one note into a bus; every note has its own envelope with a ramp in and a ramp out.
#pragma once

#include "synth.h"

// One note: where it starts, how long the key is held (frames), its pitch (MIDI note number),
// loudness, filter opening (0 dark .. 1 bright) and stereo position (instruments that spread
// their own voices across the field ignore it).
struct Note {
    long at, gate;
    float pitch, velocity, bright, pan;
};

enum BassSound { BASS_ROLLING, BASS_PUNCH, BASS_ACID };

void playBass(Bus* bus, const Note& note, BassSound sound);
// Slow, wide detuned saws for held chords.
void playPad(Bus* bus, const Note& note);
// Short detuned-saw chord hit with a closing filter.
void playStab(Bus* bus, const Note& note);
// Short plucked tone for arpeggios.
void playPluck(Bus* bus, const Note& note);
// Detuned-saw lead with delayed vibrato.
void playLead(Bus* bus, const Note& note);
// FM bell for the breakdown melody.
void playBell(Bus* bus, const Note& note);

enum ScratchStroke { SCRATCH_FORWARD, SCRATCH_BACK, SCRATCH_CHIRP };
// One stroke of a hand moving a record under the needle: the record (a synthesized voice) is
// read at a speed that swells and falls within the stroke. The pitch of the note is unused.
void playScratch(Bus* bus, const Note& note, ScratchStroke stroke);
