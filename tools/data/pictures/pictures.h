// The pictures of data/: every JPEG the texture manifest names, painted by our own code.
#pragma once

// Writes every picture into dir (which must exist). Returns false, after a message on
// the standard error stream naming the file, when one cannot be written.
bool writePictures(const char* dir);
