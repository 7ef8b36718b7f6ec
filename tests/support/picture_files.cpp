// Test pictures written on the fly, for the texture suites.
#include "tests/support/picture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <jpeglib.h>
#include <png.h>

// The folder lives as long as the test program; death-test children share it and never
// remove it (only the parent's environment tear-down does).
class FixtureFolder : public testing::Environment {
public:
    // GoogleTest calls this once the tests have run. The path is empty when no test asked for a
    // file, and then there is nothing to remove.
    void TearDown() override
    {
        if (!folder().empty())
            std::filesystem::remove_all(folder());
    }
    static std::string& folder()
    {
        // A static inside the function is built on first use, so it does not depend on the order
        // in which files initialise their globals.
        static std::string path;
        return path;
    }
};

// Initialised before main, so the environment is registered before the tests run. GoogleTest takes
// ownership of the object and deletes it.
static testing::Environment* const fixtureFolder =
    testing::AddGlobalTestEnvironment(new FixtureFolder);

std::string fixturePath(const std::string& name)
{
    std::string& folder = FixtureFolder::folder();
    if (folder.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/grobulant-texture-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        folder = pattern;
    }
    return folder + "/" + name;
}

std::string writeJpeg(const std::string& name, int width, int height, int components,
                      const std::vector<unsigned char>& samples, bool halfChroma)
{
    const std::string path = fixturePath(name);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler prints a message and exits the process on a fatal error, which is why
    // the calls below have no checks. It must be in place before jpeg_create_compress.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Picks its defaults from in_color_space, so that is set first; the quality and sampling
    // changes must follow, or this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // libjpeg's default for RGB input halves the chroma, so every factor is put back to 1.
    for (int c = 0; c < cinfo.num_components; c++)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    // Factors are relative: 2 for the first component against 1 for the others leaves chroma at
    // half width and half height.
    if (halfChroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)&samples[(size_t)cinfo.next_scanline * width * components];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out the buffered rest of the data, so it must come before fclose; libjpeg does not
    // close the file.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(f);
    return path;
}

std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = fixturePath(name);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    // An empty vector still leaves a file of zero length, since fopen has created it.
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

std::string writePng(const std::string& name, int width, int height,
                     const std::vector<unsigned char>& rgba)
{
    const std::string path = fixturePath(name);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples from being converted to 8 bits, the second, the row stride,
    // tells libpng that rows are packed without gaps.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        abort();
    return path;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        abort();
    // An int, so that a byte of 255 stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

std::vector<unsigned char> blockPicture(int width, int height, int components, int seed)
{
    std::vector<unsigned char> samples((size_t)width * height * components);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < components; c++) {
                // Integer division gives all pixels of an 8 x 8 block the same number. For x = 8,
                // y = 8, channel 1 and seed 0 it is 131 + 17 + 71 = 219.
                const unsigned block = (unsigned)((y / 8) * 131 + (x / 8) * 17 + c * 71 + seed * 29);
                // The multiplication wraps at 32 bits and its top byte scatters neighbouring
                // numbers; the result lies in 20 to 235. Block number 219 gives a top byte of 89
                // and so a sample of 109, and block number 0 gives 20.
                samples[((size_t)y * width + x) * components + c] =
                    (unsigned char)(20 + (block * 2654435761u >> 24) % 216);
            }
    return samples;
}
