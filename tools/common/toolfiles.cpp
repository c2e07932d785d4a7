/*
 * Reads a whole file into a string, and builds on that to load a tilt plan, which becomes active
 * only if its file opened.
 */
#include "tools/common/toolfiles.h"

#include "world/tiltplan.h"

#include <cstdio>
#include <fstream>
#include <iterator>

bool ToolFile_Read(const char* path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Replaces what the string held; a failed open leaves it untouched.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ToolFile_ActivatePlan(const char* path, CTiltPlan* plan) {
    std::string text;
    if (!ToolFile_Read(path, &text)) {
        std::fprintf(stderr, "cannot read plan %s\n", path);
        return false;
    }
    plan->Parse(text.data(), text.size());
    TiltPlan_Activate(plan);
    return true;
}
