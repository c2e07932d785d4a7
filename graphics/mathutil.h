// Chief header of the graphics math: the vector helpers, the matrix stack with the camera
// and viewports, and the trigonometry the simulation shares with them.
#pragma once

#include "core/simmath.h"
#include "core/vec3.h"
#include "graphics/matstack.h"
