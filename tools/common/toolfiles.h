// Files the command-line tools are given by name (levels, tilt plans, replays): plain
// paths of this machine, read whole in one call.
#pragma once

#include <string>

class CTiltPlan;

// The whole contents of path; false when it cannot be opened.
bool ToolFile_Read(const char* path, std::string* bytes);
// Reads a tilt plan ("time x y" lines) into plan and makes it the active controller;
// false, with a message, when the file cannot be read.
bool ToolFile_ActivatePlan(const char* path, CTiltPlan* plan);
