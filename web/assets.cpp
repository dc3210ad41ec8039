/*
 * Finds an asset by a linear search of the build-time table, with "/" mapped to "/index.html".
 */
#include "web/assets.h"

namespace web {

const Asset* findAsset(std::string_view path) {
    if (path == "/") path = "/index.html";
    for (const auto& asset : assets())
        if (asset.path == path) return &asset;
    return nullptr;
}

} // namespace web
