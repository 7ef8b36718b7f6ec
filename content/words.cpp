// The word of every beat, one pattern (16 beats) per block, and the slogan of the party
// name scene. All of it our own invitation text.
#include "content/words.h"

const char wordTable[WORD_COUNT][WORD_BYTES] = {
    // pattern 0 of the cycle
    "WELCOME", "TO THE PARTY", "INVITATION", "DEMO PARTY",
    "COME ALONG", "BRING FRIENDS", "BRING YOUR PC", "BRING A CABLE",
    "BIG SCREEN", "LOUD SOUND", "DEMO COMPO", "INTRO COMPO",
    "4K INTRO", "64K INTRO", "MUSIC COMPO", "TRACKED MUSIC",
    // pattern 1 of the cycle
    "CHIPTUNES", "PIXEL ART", "PHOTO COMPO", "ANIMATION",
    "WILD COMPO", "FAST CODE", "REAL TIME", "SYNTHESIS",
    "VOTING", "PRIZES", "SEMINARS", "LIVE ACTS",
    "DJ SETS", "SLEEP AREA", "HOT FOOD", "COLD DRINKS",
    // pattern 2 of the cycle
    "FREE COFFEE", "NETWORK", "POWER", "TABLES",
    "CHAIRS", "OLD SCHOOL", "NEW SCHOOL", "ALL NIGHT",
    "THREE DAYS", "2005", "SUMMER", "SUNRISE",
    "COPPER BARS", "RASTERS", "SCROLLERS", "SINE WAVES",
    // pattern 3 of the cycle
    "PLASMA", "TUNNELS", "ZOOMERS", "ROTOZOOM",
    "VECTORS", "STARFIELD", "FIRE", "WATER",
    "GLENZ", "FLAT SHADING", "ENVMAP", "TEXTURES",
    "PARTICLES", "RAYTRACING", "SHADERS", "BLUR",
    // pattern 4 of the cycle
    "GLOW", "BEAT SYNC", "138 BPM", "BASS",
    "HI HAT", "SNARE", "KICK DRUM", "MEET CODERS",
    "MEET MUSICIANS", "MEET ARTISTS", "MEET SCENERS", "GREETINGS",
    "KEEP IT REAL", "NO LIMITS", "JOIN US", "BE THERE",
    // pattern 5 of the cycle
    "DONT MISS IT", "SEE YOU", "HANDS UP", "MAKE NOISE",
    "TELL FRIENDS", "CODE", "DESIGN", "MUSIC",
    "SOUND", "VISION", "COLOUR", "MOTION",
    "LIGHT", "SHADOW", "PIXELS", "POLYGONS",
    // pattern 6 of the cycle
    "VOXELS", "SPRITES", "FRAMES", "EFFECTS",
    "LOADER", "CRACKTRO", "DEMOS", "INTROS",
    "PARTY HALL", "BIG SOUND", "NO SLEEP", "DAWN",
    "DUSK", "STAY UP", "TRACKERS", "MODULES",
    // pattern 7 of the cycle
    "SAMPLES", "ASSEMBLER", "OPTIMIZE", "SIZE CODING",
    "PRODUCTION", "RELEASE", "DEADLINE", "COMPETITION",
    "JURY", "PARTY PLACE", "ENTRANCE", "EVERYONE",
    "WORLDWIDE", "THE SCENE", "GO GO GO", "SEE YOU THERE",
};

const char slogan[] = "BE.THERE";
