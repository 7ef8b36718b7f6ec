// The soundtrack generator: synthesizes the production's music from the score and writes it as
// DIR/soundtrack.ogg.
#pragma once

// Returns false, with a message on stderr, if the score is malformed or the file cannot be
// written.
bool writeSoundtrack(const char* dir);
