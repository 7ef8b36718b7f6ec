// Test support: message boxes that never wait for a click, so fatal paths can run in death
// tests (the message still reaches stderr).
#pragma once
#include "platform/window.h"

inline void quietMessageBoxes()
{
    platformMessageBoxHook = [](const char*, const char*, unsigned) {};
}
