// The loading sequence for the tests that need every asset: run once per process and shared,
// since the production loads once and keeps its assets for good, so a second load would
// replace the first's records and leak them.
#pragma once

// Runs zintLoadAll on the current GL context, from the state start-up leaves (the empty bar's
// two steps taken), unless it already ran on this context; loading is done afterwards.
void loadAllOnce();
// loadProgress as the load left it.
float loadedProgress();
