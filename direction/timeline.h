// The timeline director: turns the demo time of each frame into what is drawn.
#pragma once

// Draws the frame for the current demo time.
void demoTimeline();
