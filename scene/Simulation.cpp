// The one grid and the one tracer of the process; both live until exit.
#include "Simulation.h"

FluidFlow fluidFlow;
ParticleAdvection particleAdvection;
