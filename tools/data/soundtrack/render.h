// The performer: walks the arrangement and the events of the score and plays every note into
// the bus of its part.
#pragma once

#include "mixer.h"

struct Performance {
    long frames;
    Desk desk;
    Bus parts[PART_COUNT];
};

// Plays the whole score onto the desk. Returns false, with a message on stderr, if a table of the
// score is malformed (unknown note name, melody not a whole number of bars).
bool performScore(Performance* performance);
