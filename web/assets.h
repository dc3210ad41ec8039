#pragma once

#include <string_view>
#include <vector>

namespace web {

// One file the server hands out, built into the binary.
struct Asset {
    std::string_view path;        // as requested: "/index.html"
    std::string_view contentType;
    std::string_view bytes;
};

// The page's files and the chart library, in a table made at build time.
const std::vector<Asset>& assets();

// The asset a request path names ("/" is "/index.html"); none for others.
const Asset* findAsset(std::string_view path);

} // namespace web
