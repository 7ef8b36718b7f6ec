// The picture manifest: one row per file, in the order the loading sequence reads them,
// with its size, its alpha partner and the painter that makes it. Files the sequence
// loads twice (the plain and inverted word images, l_001) appear once. Sizes are powers
// of two, so no picture shows a texture's padding; pictures nobody draws stay small.
#include "pictures.h"

#include "jpegfile.h"
#include "painters.h"

#include <cstdio>

// Generates the whole picture set from a static table. writePictures walks the rows in order; each
// gets two fresh black images of its size, a random generator made from its name and variant, and
// one painter call, and the results go out through the JPEG writers. Rows share neither images nor
// generator here, so adding or moving one leaves the input of the others as it was. The first
// failed write ends the run.
struct PictureRow {
    // Both the output name and an input of the row's random generator, so renaming a file can
    // change what a painter such as paintStars draws.
    const char* file;
    // Size of the colour and the alpha image alike. Several painters depend on it: paintDancer
    // draws at fixed coordinates for 256 by 256, and paintSpiral takes its centre for both axes
    // from the width, so its rows must stay square.
    int width, height;
    const char* alphaFile; // null: no alpha image
    // Receives both images even when alphaFile is null. A row that names an alpha file needs a
    // painter that fills the second image, or that file comes out black.
    Painter paint;
    // Its meaning belongs to the painter. paintLightBall picks one of four pictures with 0 to 3,
    // while paintDancer reads poses[variant - 1], so its rows must stay within 1 to 6; it also
    // prints the number on the film's edge.
    int variant;
};

// Row order decides only the order of writing, not the content: paintPairWord's variants 8 and 9
// stand before or among 0 to 7 without harm. A variant must therefore be kept with its file name
// when a row is moved.
static const PictureRow pictureRows[] = {
    {"loaderscreen.jpg", 512, 256, nullptr, paintLoaderScreen, 0},
    {"cred_brask.jpg", 512, 256, nullptr, paintCredit, 0},
    {"cred_fomble.jpg", 512, 256, nullptr, paintCredit, 1},
    {"cred_krovatni.jpg", 512, 256, nullptr, paintCredit, 2},
    {"cred_dweem.jpg", 512, 256, nullptr, paintCredit, 3},
    {"spiral.jpg", 64, 64, nullptr, paintSpiral, 0},               // not drawn
    {"face_c.jpg", 256, 256, "face_a.jpg", paintFace, 0},          // blur atlas
    {"cface_c.jpg", 128, 128, "cface_a.jpg", paintFace, 1},        // blur atlas
    {"palloteksture.jpg", 256, 256, nullptr, paintBallTile, 0},
    {"palloteksture2.jpg", 512, 512, nullptr, paintLightBall, 0},
    {"palloteksture3.jpg", 512, 512, nullptr, paintRosette, 0},
    {"palloteksture4.jpg", 256, 256, nullptr, paintLightBall, 1},
    {"light.jpg", 64, 64, nullptr, paintLightBall, 2},             // not drawn
    {"ttest1.jpg", 256, 256, nullptr, paintStreaks, 0},
    {"ttest2.jpg", 512, 512, nullptr, paintSoftShapes, 0},
    {"ttest3.jpg", 256, 256, nullptr, paintStripes, 0},
    {"valotpallot3.jpg", 256, 256, nullptr, paintLightBalls, 0},
    {"vinot.jpg", 64, 64, nullptr, paintLightBall, 3},             // not drawn
    {"cylmap3b.jpg", 256, 256, nullptr, paintPanels, 0},
    {"cylmap3b2.jpg", 256, 256, nullptr, paintPanels, 1},
    {"cylmap3b3.jpg", 256, 256, nullptr, paintPanels, 2},
    {"hilite.jpg", 256, 256, nullptr, paintHilite, 0},
    {"endscreen.jpg", 512, 256, nullptr, paintEndScreen, 0},
    {"alienc64.jpg", 256, 256, nullptr, paintAlien, 0},
    {"alienpc.jpg", 256, 256, nullptr, paintAlien, 1},
    {"alienamiga.jpg", 256, 256, nullptr, paintAlien, 2},
    {"bg-gfx.jpg", 512, 512, nullptr, paintNebula, 0},
    {"l_001.jpg", 256, 256, "l_001a.jpg", paintFlare, 0},
    {"raveon64.jpg", 64, 64, nullptr, paintPairWord, 8},
    {"bbex_c.jpg", 512, 512, "bbex_a.jpg", paintEchoWords, 0},
    {"stars.jpg", 512, 512, nullptr, paintStars, 0},
    {"vinyl_c.jpg", 512, 512, "vinyl_a.jpg", paintVinyl, 0},
    {"a8zm.jpg", 512, 256, "a8zm_a.jpg", paintGrowthBackdrop, 0},
    {"zm32.jpg", 32, 32, nullptr, paintPairWord, 9},               // not drawn
    {"mk64.jpg", 64, 64, nullptr, paintPairWord, 0},
    {"pr64.jpg", 64, 64, nullptr, paintPairWord, 1},
    {"ti64.jpg", 64, 64, nullptr, paintPairWord, 2},
    {"fo64.jpg", 64, 64, nullptr, paintPairWord, 3},
    {"zm64.jpg", 64, 64, nullptr, paintPairWord, 4},
    {"2005_64.jpg", 64, 64, nullptr, paintPairWord, 5},
    {"br64.jpg", 64, 64, nullptr, paintPairWord, 6},
    {"plur64.jpg", 64, 64, nullptr, paintPairWord, 7},
    {"spiral2b.jpg", 512, 512, nullptr, paintSpiral, 1},
    // photo_images, variant = entry; entries 46 and 47 are the light flares l_001, l_015.
    {"j_004.jpg", 256, 256, nullptr, paintPhoto, 0},
    {"d_027.jpg", 256, 256, nullptr, paintPhoto, 1},
    {"j_002.jpg", 256, 256, nullptr, paintPhoto, 2},
    {"j_010.jpg", 256, 256, nullptr, paintPhoto, 3},
    {"j_014.jpg", 256, 256, nullptr, paintPhoto, 4},
    {"j_011.jpg", 256, 256, nullptr, paintPhoto, 5},
    {"j_022.jpg", 256, 256, nullptr, paintPhoto, 6},
    {"j_007.jpg", 256, 256, nullptr, paintPhoto, 7},
    {"j_009.jpg", 256, 256, nullptr, paintPhoto, 8},
    {"d_025.jpg", 256, 256, nullptr, paintPhoto, 9},
    {"j_001.jpg", 256, 256, nullptr, paintPhoto, 10},
    {"j_012.jpg", 256, 256, nullptr, paintPhoto, 11},
    {"j_013.jpg", 256, 256, nullptr, paintPhoto, 12},
    {"j_008.jpg", 256, 256, nullptr, paintPhoto, 13},
    {"j_031.jpg", 256, 256, nullptr, paintPhoto, 14},
    {"j_016.jpg", 256, 256, nullptr, paintPhoto, 15},
    {"j_017.jpg", 256, 256, nullptr, paintPhoto, 16},
    {"j_018.jpg", 256, 256, nullptr, paintPhoto, 17},
    {"j_019.jpg", 256, 256, nullptr, paintPhoto, 18},
    {"j_020.jpg", 256, 256, nullptr, paintPhoto, 19},
    {"j_021.jpg", 256, 256, nullptr, paintPhoto, 20},
    {"j_006.jpg", 256, 256, nullptr, paintPhoto, 21},
    {"j_023.jpg", 256, 256, nullptr, paintPhoto, 22},
    {"d_022.jpg", 256, 256, nullptr, paintPhoto, 23},
    {"d_023.jpg", 256, 256, nullptr, paintPhoto, 24},
    {"j_026.jpg", 256, 256, nullptr, paintPhoto, 25},
    {"j_027.jpg", 256, 256, nullptr, paintPhoto, 26},
    {"j_028.jpg", 256, 256, nullptr, paintPhoto, 27},
    {"j_029.jpg", 256, 256, nullptr, paintPhoto, 28},
    {"j_030.jpg", 256, 256, nullptr, paintPhoto, 29},
    {"j_015.jpg", 256, 256, nullptr, paintPhoto, 30},
    {"j_032.jpg", 256, 256, nullptr, paintPhoto, 31},
    {"j_033.jpg", 256, 256, nullptr, paintPhoto, 32},
    {"j_034.jpg", 256, 256, nullptr, paintPhoto, 33},
    {"j_035.jpg", 256, 256, nullptr, paintPhoto, 34},
    {"j_036.jpg", 256, 256, nullptr, paintPhoto, 35},
    {"d_001.jpg", 256, 256, nullptr, paintPhoto, 36},
    {"d_005.jpg", 256, 256, nullptr, paintPhoto, 37},
    {"d_006.jpg", 256, 256, nullptr, paintPhoto, 38},
    {"d_007.jpg", 256, 256, nullptr, paintPhoto, 39},
    {"d_008.jpg", 256, 256, nullptr, paintPhoto, 40},
    {"d_015.jpg", 256, 256, nullptr, paintPhoto, 41},
    {"d_016.jpg", 256, 256, nullptr, paintPhoto, 42},
    {"d_017.jpg", 256, 256, nullptr, paintPhoto, 43},
    {"d_018.jpg", 256, 256, nullptr, paintPhoto, 44},
    {"d_019.jpg", 256, 256, nullptr, paintPhoto, 45},
    {"l_015.jpg", 256, 256, nullptr, paintFlare, 1},
    // f_images, ff_images, ani00_images, ani01_images, ani02_images
    {"f_001.jpg", 256, 256, nullptr, paintDancer, 1},
    {"f_002.jpg", 256, 256, nullptr, paintDancer, 2},
    {"f_003.jpg", 256, 256, nullptr, paintDancer, 3},
    {"f_004.jpg", 256, 256, nullptr, paintDancer, 4},
    {"f_005.jpg", 256, 256, nullptr, paintDancer, 5},
    {"f_006.jpg", 256, 256, nullptr, paintDancer, 6},
    {"ff_001.jpg", 256, 256, nullptr, paintSpinner, 1},
    {"ff_002.jpg", 256, 256, nullptr, paintSpinner, 2},
    {"ff_003.jpg", 256, 256, nullptr, paintSpinner, 3},
    {"ff_004.jpg", 256, 256, nullptr, paintSpinner, 4},
    {"ff_005.jpg", 256, 256, nullptr, paintSpinner, 5},
    {"ff_006.jpg", 256, 256, nullptr, paintSpinner, 6},
    {"ff_007.jpg", 256, 256, nullptr, paintSpinner, 7},
    {"ff_008.jpg", 256, 256, nullptr, paintSpinner, 8},
    {"ani00_01.jpg", 256, 256, nullptr, paintSpeaker, 1},
    {"ani00_02.jpg", 256, 256, nullptr, paintSpeaker, 2},
    {"ani01_01.jpg", 256, 256, nullptr, paintMirrorBall, 1},
    {"ani01_02.jpg", 256, 256, nullptr, paintMirrorBall, 2},
    {"ani01_03.jpg", 256, 256, nullptr, paintMirrorBall, 3},
    {"ani01_04.jpg", 256, 256, nullptr, paintMirrorBall, 4},
    {"ani02_01.jpg", 256, 256, nullptr, paintWink, 1},
    {"ani02_02.jpg", 256, 256, nullptr, paintWink, 2},
};

// Returns true only when each row's files were written. After a failure the files already finished
// stay in dir, which must exist beforehand, since opening a file with fopen creates no directory.
bool writePictures(const char* dir)
{
    for (const PictureRow& row : pictureRows) {
        Image colour, alpha;
        // Painters count on the black start: paintHilite, for one, only adds light to what is
        // there and never clears the image.
        imageInit(colour, row.width, row.height, grey(0));
        // Same size as the colour image, because paintFlare fills alpha.px with the indices of
        // img.px.
        imageInit(alpha, row.width, row.height, grey(0));
        // Made anew for each row, so the numbers one painter draws cannot shift the next one's.
        // paintLightBall, for instance, draws six for variant 3 and none for 0 to 2.
        Rng rng = rngFromName(row.file, row.variant);
        row.paint(colour, alpha, row.variant, rng);
        // The writer has already printed the reason, so the failure is just passed on.
        if (!writeColourJpeg(dir, row.file, colour))
            return false;
        // Written second, so a failure here leaves the colour file without its partner. Only the
        // red channel of alpha is used.
        if (row.alphaFile && !writeAlphaJpeg(dir, row.alphaFile, alpha))
            return false;
    }
    return true;
}
