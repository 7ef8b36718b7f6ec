// Both writers print every coordinate as the float the library holds, with nine significant
// digits, which reads back as exactly the same float: the OBJ files and the compiled arrays
// can be compared bit for bit.
#include "writers.h"

#include <cstdio>
#include <cstring>
#include <string>

// A float literal that reads back as exactly the value the library holds.
static std::string floatText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", double(float(value)));
    std::string s = text;
    if (s.find_first_of(".en") == std::string::npos)
        s += ".0";
    return s;
}

static void writeTriples(FILE* out, const char* type, const char* name, const std::vector<P3>& points)
{
    std::fprintf(out, "static const %s %s[%zu][3] = {\n", type, name, points.size());
    for (P3 p : points)
        std::fprintf(out, "    {%sf, %sf, %sf},\n", floatText(p.x).c_str(), floatText(p.y).c_str(),
                     floatText(p.z).c_str());
    std::fprintf(out, "};\n\n");
}

static void writeFaces(FILE* out, const char* name, const std::vector<int>& faces)
{
    std::fprintf(out, "static const int32_t %s[%zu][3] = {\n", name, faces.size() / 3);
    for (size_t i = 0; i < faces.size(); i += 3)
        std::fprintf(out, "    {%d, %d, %d},\n", faces[i], faces[i + 1], faces[i + 2]);
    std::fprintf(out, "};\n\n");
}

bool writeSource(const Content& c, const char* path)
{
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "grobulant-content: cannot write %s\n", path);
        return false;
    }
    std::fprintf(out, "// Written by grobulant-content from the designs in tools/content. Do not edit.\n");
    std::fprintf(out, "#include \"content/models.h\"\n\n");
    char name[64];
    for (int i = 0; i < MODEL_COUNT; i++) {
        const Model& m = c.models[i];
        std::snprintf(name, sizeof name, "model%02dVertices", i + 1);
        writeTriples(out, "float", name, m.v);
        if (!m.uv.empty()) {
            std::snprintf(name, sizeof name, "model%02dTexCoords", i + 1);
            writeTriples(out, "float", name, m.uv);
        }
        std::snprintf(name, sizeof name, "model%02dFaces", i + 1);
        writeFaces(out, name, m.f);
    }
    std::fprintf(out, "const ModelData embeddedModels[MODEL_COUNT] = {\n");
    for (int i = 0; i < MODEL_COUNT; i++) {
        const Model& m = c.models[i];
        char texCoords[32] = "nullptr";
        if (!m.uv.empty())
            std::snprintf(texCoords, sizeof texCoords, "model%02dTexCoords", i + 1);
        std::fprintf(out, "    {%zu, %zu, model%02dVertices, %s, model%02dFaces},\n", m.v.size(), m.f.size() / 3,
                     i + 1, texCoords, i + 1);
    }
    std::fprintf(out, "};\n\n");
    writeTriples(out, "float", "pointsAVertices", c.pointsA);
    writeTriples(out, "float", "pointsBVertices", c.pointsB);
    std::fprintf(out, "const PointSet pointSetA = {%zu, 0, pointsAVertices};\n", c.pointsA.size());
    std::fprintf(out, "const PointSet pointSetB = {%zu, 0, pointsBVertices};\n", c.pointsB.size());
    bool ok = std::ferror(out) == 0;
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "grobulant-content: writing %s failed\n", path);
    return ok;
}

// One OBJ file: v lines, vt lines where there are texture coordinates, f lines with 1-based
// indices in the stored order (v/vt when both are there).
static bool writeObj(const char* dir, const char* file, const std::vector<P3>& vertices,
                     const std::vector<P3>& texCoords, const std::vector<int>& faces)
{
    std::string path = std::string(dir) + "/" + file;
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "grobulant-content: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "# %s: written by grobulant-content\n", file);
    for (P3 p : vertices)
        std::fprintf(out, "v %s %s %s\n", floatText(p.x).c_str(), floatText(p.y).c_str(), floatText(p.z).c_str());
    for (P3 t : texCoords)
        std::fprintf(out, "vt %s %s %s\n", floatText(t.x).c_str(), floatText(t.y).c_str(), floatText(t.z).c_str());
    for (size_t i = 0; i < faces.size(); i += 3) {
        std::fprintf(out, "f");
        for (int k = 0; k < 3; k++) {
            int n = faces[i + k] + 1;
            if (texCoords.empty())
                std::fprintf(out, " %d", n);
            else
                std::fprintf(out, " %d/%d", n, n);
        }
        std::fprintf(out, "\n");
    }
    bool ok = std::ferror(out) == 0;
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "grobulant-content: writing %s failed\n", path.c_str());
    return ok;
}

bool writeObjFiles(const Content& c, const char* dir)
{
    char file[32];
    for (int i = 0; i < MODEL_COUNT; i++) {
        std::snprintf(file, sizeof file, "model%02d.obj", i + 1);
        const Model& m = c.models[i];
        if (!writeObj(dir, file, m.v, m.uv, m.f))
            return false;
    }
    return writeObj(dir, "pointsA.obj", c.pointsA, {}, {}) && writeObj(dir, "pointsB.obj", c.pointsB, {}, {});
}
