// The one instance of the tracer's random source.
#include "Random15.h"

Random15 random15;
