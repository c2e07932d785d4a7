// Chief header of the graphics math: the vector helpers, the matrix stack with the camera
// and viewports, and the trigonometry the simulation shares with them.
#pragma once

#include "graphics/matstack.h"
#include "graphics/simmath.h"
#include "graphics/vec3.h"
