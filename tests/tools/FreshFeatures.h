// Puts the process's keyboard-feature state and random source back to how a new
// process starts, so that a test can run the simulation as the tool runs it.
#pragma once

#include "KeyScript.h"
#include "KeyboardFeatures.h"
#include "Random15.h"

inline void ResetToFreshProcess()
{
    ReleaseFeatureKeys();
    previousKeyBits = 0;
    inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = false;
    random15 = Random15{};
}
