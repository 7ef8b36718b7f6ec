// The assets the tunnel, record and grain tests draw with, built as the loading sequence
// builds them (pictures from build/data/ through their manifest rows), each once per test
// program, so that the scene pictures look as they will in the production.
#pragma once
#include "texture/texture.h"

#include <initializer_list>

// Builds the manifest rows that fill these asset globals, unless already built.
void loadPictures(std::initializer_list<Texture**> slots);
// The tube mesh and model 1, with the loading sequence's build flags, unless already built.
void loadTunnelMeshes();
// grainTexture with the loading sequence's flags, unless already built.
void loadGrain();
