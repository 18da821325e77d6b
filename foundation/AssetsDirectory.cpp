/*
 * Works out the data root afresh on each call; an empty HS_ASSETS_DIR counts as unset.
 */
#include "foundation/AssetsDirectory.h"

#include <cstdlib>

namespace hs {

std::filesystem::path DefaultAssetsDirectory() {
    const char* dir = std::getenv("HS_ASSETS_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(HS_DEFAULT_ASSETS_DIR);
}

}  // namespace hs
