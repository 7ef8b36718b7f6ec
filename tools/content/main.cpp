// grobulant-content: the compiled-in models and point sets, designed by our own code.
//   grobulant-content source FILE   the C++ tables the library compiles (run by the build)
//   grobulant-content obj DIR       the same tables as Wavefront OBJ files
//   grobulant-content preview DIR   a lit picture of every model and of the whole arena
// Deterministic: the same source writes the same bytes.
#include "designs.h"
#include "preview.h"
#include "writers.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: grobulant-content source FILE | obj DIR | preview DIR\n");
        return 2;
    }
    static Content content;
    if (!buildContent(&content))
        return 1;
    if (std::strcmp(argv[1], "source") == 0)
        return writeSource(content, argv[2]) ? 0 : 1;
    if (std::strcmp(argv[1], "obj") == 0)
        return writeObjFiles(content, argv[2]) ? 0 : 1;
    if (std::strcmp(argv[1], "preview") == 0)
        return writePreviews(content, argv[2]) ? 0 : 1;
    std::fprintf(stderr, "grobulant-content: unknown mode %s\n", argv[1]);
    return 2;
}
