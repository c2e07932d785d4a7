// The files texturemaker writes: their paths below the staging folder (as the game
// opens them), their kind and the function that draws them.
#pragma once

#include "art.h"
#include "imagefiles.h"

#include <functional>
#include <string>
#include <vector>

struct STextureOutput {
    std::string path;
    ImageKind kind;
    std::function<Canvas()> draw;
};

const std::vector<STextureOutput>& Outputs_All();
