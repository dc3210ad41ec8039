// Writes the server's two icons as .ico files for the resource compiler.

#include <cstdio>
#include <fstream>
#include <string>

#include "resources/icons.h"
#include "resources/identity.h"
#include "tools/ddhost/icon_file.h"

// Writes the bytes that ddhost::iconFile builds from each loaded icon group to FOLDER/NAME. Exit
// status is 2 for wrong usage and 1 when a file cannot be opened or written; files written before
// that one stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icons FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<int, const char*> icons[] = {
        {dd::identity::kManufacturerIconGroup, "manufacturer.ico"},
        {dd::identity::kDeviceIconGroup, "device.ico"}};
    for (const auto& [group, name] : icons) {
        const auto bytes = ddhost::iconFile(dd::loadIcon(group));
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream state covers both opening the file and writing it.
        if (!file) {
            std::fprintf(stderr, "write_icons: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
