// Pictures of the content for people: each model alone, lit, and the arena from the
// distances its scene shows it at, drawn with plain GL on SDL's offscreen driver.
#pragma once
#include "designs.h"

// Writes model01.png ... model12.png, arena_inside.png and arena_outside.png into dir.
bool writePreviews(const Content& c, const char* dir);
