// The generator's two outputs: the C++ source compiled into the library, and Wavefront OBJ
// files for modellers and for the tests, both written from the same float tables.
#pragma once
#include "designs.h"

// Writes the twelve ModelData records and the two PointSet records as C++ to path.
bool writeSource(const Content& c, const char* path);
// Writes model01.obj ... model12.obj, pointsA.obj and pointsB.obj into dir.
bool writeObjFiles(const Content& c, const char* dir);
