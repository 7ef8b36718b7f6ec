// Loading progress. For now only the count: the drawing of the bar and the picture comes with
// the loading sequence.
#include "direction/loading.h"

float loadProgress = 0.0f;
int loadingDone = 0;
Texture* loadingScreenTexture = nullptr;

void zintLoadingStep()
{
    if (loadingDone)
        return;
    loadProgress += 0.1f;
}
