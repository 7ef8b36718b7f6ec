// The painters of the pictures, by group. Each fills `colour` (and `alpha` for pictures
// with an alpha image); both arrive black at the picture's size. `variant` tells the
// pictures of one painter apart; `rng` is seeded from the file name.
#pragma once

#include "canvas.h"

typedef void (*Painter)(Image& colour, Image& alpha, int variant, Rng& rng);

// Titles and words (paint_titles.cpp): pictures made of our dot-matrix text.
void paintLoaderScreen(Image& colour, Image& alpha, int variant, Rng& rng);
void paintCredit(Image& colour, Image& alpha, int variant, Rng& rng);     // variant: credit row
void paintEndScreen(Image& colour, Image& alpha, int variant, Rng& rng);
void paintPairWord(Image& colour, Image& alpha, int variant, Rng& rng);   // variant: word row
void paintEchoWords(Image& colour, Image& alpha, int variant, Rng& rng);  // bbex
void paintGrowthBackdrop(Image& colour, Image& alpha, int variant, Rng& rng); // a8zm

// Lights and patterns (paint_lights.cpp).
void paintBallTile(Image& colour, Image& alpha, int variant, Rng& rng);   // palloteksture
void paintLightBall(Image& colour, Image& alpha, int variant, Rng& rng);  // variant: style
void paintRosette(Image& colour, Image& alpha, int variant, Rng& rng);    // palloteksture3
void paintLightBalls(Image& colour, Image& alpha, int variant, Rng& rng); // valotpallot3
void paintStars(Image& colour, Image& alpha, int variant, Rng& rng);
void paintStreaks(Image& colour, Image& alpha, int variant, Rng& rng);    // ttest1
void paintSoftShapes(Image& colour, Image& alpha, int variant, Rng& rng); // ttest2
void paintStripes(Image& colour, Image& alpha, int variant, Rng& rng);    // ttest3
void paintSpiral(Image& colour, Image& alpha, int variant, Rng& rng);     // variant: arm count
void paintHilite(Image& colour, Image& alpha, int variant, Rng& rng);
void paintNebula(Image& colour, Image& alpha, int variant, Rng& rng);     // bg-gfx
void paintFlare(Image& colour, Image& alpha, int variant, Rng& rng);      // l_001, l_015

// Objects (paint_objects.cpp).
void paintFace(Image& colour, Image& alpha, int variant, Rng& rng);   // 0 face, 1 cface
void paintVinyl(Image& colour, Image& alpha, int variant, Rng& rng);
void paintPanels(Image& colour, Image& alpha, int variant, Rng& rng); // cylmap3b*
void paintAlien(Image& colour, Image& alpha, int variant, Rng& rng);  // 0 C64, 1 PC, 2 Amiga

// Photographs of the party world (paint_photos.cpp); variant: entry of photo_images.
void paintPhoto(Image& colour, Image& alpha, int variant, Rng& rng);

// Film strips and loops (paint_anims.cpp); variant: frame number, 1-based.
void paintDancer(Image& colour, Image& alpha, int variant, Rng& rng);  // f_*
void paintSpinner(Image& colour, Image& alpha, int variant, Rng& rng); // ff_*
void paintSpeaker(Image& colour, Image& alpha, int variant, Rng& rng); // ani00_*
void paintMirrorBall(Image& colour, Image& alpha, int variant, Rng& rng); // ani01_*
void paintWink(Image& colour, Image& alpha, int variant, Rng& rng);    // ani02_*
