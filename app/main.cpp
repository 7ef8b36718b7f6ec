// Process entry: the whole run is the production's start-up, message loop and shutdown.
#include "app/lifecycle.h"

int main()
{
    return demoRun();
}
