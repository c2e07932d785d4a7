// The logos of the menu chrome and the loading screen, set in DejaVu Sans Bold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SLogoPicture {
    const char* path; // below the output folder, as the game opens it
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra; // rows top first
};

// Renders every logo with the bold face at boldPath; false with a reason on failure.
bool Logos_Make(const std::string& boldPath, std::vector<SLogoPicture>* out, std::string* error);
