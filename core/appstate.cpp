#include "core/appstate.h"

int gAppHasFocus = 0;
