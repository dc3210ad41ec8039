/*
 * Checks the fixed answers of dd::KernelInformation: the identity texts, the standard and extended
 * menu entries, the server path and the two icons. All tests share one const instance, so every
 * method tested here must be callable on a const object. The path test uses dladdr on
 * dd::serverFolder to find the loaded library file, then compares its folder with ServerPath.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "server/kernel_information.h"
#include "server/server_location.h"

namespace {

const dd::KernelInformation info;

TEST(KernelInformation, IdentityAnswersAreTheServersOwnTexts) {
    EXPECT_EQ(info.ManufacturerName(), "Marvik+Tolsen");
    EXPECT_EQ(info.DeviceName(), "Solvanta M DO / MXT 5y7 / V2.40");
    EXPECT_EQ(info.DeviceDescription(), "Electrochemical Analyser (Oxygen)");
    EXPECT_EQ(info.GetLocalVersion(), " 1.4.188.39");
    EXPECT_EQ(info.ServerName(), "DDCKQM_H5AC30204.dll");
    EXPECT_EQ(info.ExternalHelpFile(), "");
    EXPECT_FALSE(info.ServerPath().empty());
    // Every extended menu index gives 0, including negative and out-of-range ones.
    for (std::int32_t index : {-1, 0, 1, 12, 1000}) EXPECT_EQ(info.ExtMenuEntry(index), 0);
}

TEST(KernelInformation, StandardMenuEntries) {
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {-5, ""}, {0, ""}, {1, "UploadMenuDTM"}, {2, "menu_Print_Offline"}, {3, "menu_Print_Online"},
        {4, "__DDC__process_variables"}, {5, "__DDC__process_variables"},
        {6, "__DDC__status_display"}, {7, ""}, {8, ""}, {9, ""}, {10, ""},
        {11, "menu_Simulation"}, {12, "__DDC__connection_menu"}, {13, ""}, {2147483647, ""}};
    // Ids outside 1 to 12, and several inside that range, give an empty name. Ids 4 and 5 name the
    // same menu.
    for (const auto& [id, menu] : expected) EXPECT_EQ(info.StdMenuEntry(id), menu) << id;
}

TEST(KernelInformation, ExtMenuDescriptionLeavesItsArgumentsAlone) {
    std::int32_t application = 77;
    std::string name = "given name";
    std::string description = "given|de|Text";
    info.GetExtMenuDescription(3, application, name, description);
    EXPECT_EQ(application, 77);
    EXPECT_EQ(name, "given name");
    EXPECT_EQ(description, "given|de|Text");
}

TEST(KernelInformation, ServerPathIsTheFolderOfTheLoadedServerWithoutSeparator) {
    Dl_info loaded{};
    // dladdr maps the address of dd::serverFolder to the file it was loaded from. A result of 0
    // means no file was found.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&dd::serverFolder), &loaded), 0);
    const std::string file = loaded.dli_fname;
    ASSERT_NE(file.find("DDCKQM_H5AC30204"), std::string::npos) << file;
    const std::string path = info.ServerPath();
    // The expected folder is everything before the last '/', so the path carries no trailing
    // separator.
    EXPECT_EQ(path, file.substr(0, file.find_last_of('/')));
    EXPECT_NE(path.back(), '/');
}

TEST(KernelInformation, IconsAreNew24BitPicturesOfTheirSizes) {
    auto manufacturer = info.ManufacturerIcon();
    auto device = info.DeviceIcon();
    EXPECT_EQ(manufacturer->width, 32);
    EXPECT_EQ(manufacturer->height, 32);
    EXPECT_EQ(device->width, 48);
    EXPECT_EQ(device->height, 48);
    for (const auto& icon : {manufacturer, device}) {
        EXPECT_EQ(icon->bitsPerPixel(), 24);
        // Three bytes per pixel: a 32 by 32 icon holds 3072 bytes.
        EXPECT_EQ(icon->pixels.size(), static_cast<std::size_t>(icon->width * icon->height * 3));
    }
    // Each call returns a distinct pointer, but its pixels equal the earlier ones.
    EXPECT_NE(info.DeviceIcon(), device);
    EXPECT_EQ(info.DeviceIcon()->pixels, device->pixels);
    EXPECT_NE(manufacturer->pixels, std::vector<std::uint8_t>(manufacturer->pixels.size(), 0));
}

} // namespace
