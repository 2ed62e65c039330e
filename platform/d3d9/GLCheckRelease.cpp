// Optimised builds: GL errors are not queried (glGetError stalls the pipeline).
#include "GLCheck.h"

void CheckGLErrors(const char*) {}
