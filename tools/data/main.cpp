// grobulant-data: writes the files of data/ from our own code.
//   grobulant-data soundtrack DIR   DIR/soundtrack.ogg
//   grobulant-data pictures DIR     every JPEG the texture manifest names
// Deterministic: the same source writes the same bytes.
#include "pictures/pictures.h"
#include "soundtrack/soundtrack.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "soundtrack") == 0)
        return writeSoundtrack(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "pictures") == 0)
        return writePictures(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: grobulant-data soundtrack|pictures DIR\n");
    return 2;
}
