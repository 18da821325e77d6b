#pragma once

#include <filesystem>

namespace hs {

// Where the game's data files are: HS_ASSETS_DIR when set, else the source
// tree's assets/, so that no caller depends on its working directory.
std::filesystem::path DefaultAssetsDirectory();

}  // namespace hs
