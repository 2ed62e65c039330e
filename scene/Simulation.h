// The process's one fluid grid and one set of tracer particles. The scene
// creates, steps, draws and frees them; the keyboard features edit them.
#pragma once

#include "FluidFlow.h"
#include "ParticleAdvection.h"

extern FluidFlow fluidFlow;
extern ParticleAdvection particleAdvection;
