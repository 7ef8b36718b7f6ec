// The assets the arena scenes draw, built as the loading sequence builds them: the pictures
// from the manifest rows of their globals (from build/data/, the tests' working directory),
// the models, the unit tile and the unit box.
#pragma once

// Builds them once per test program; later calls do nothing. Needs the GL test window.
void loadArenaAssets();
