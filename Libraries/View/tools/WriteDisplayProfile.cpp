// Writes the fallback display profile of the screen helper: Little CMS's
// sRGB profile as a version 4 display-class profile, which carries the
// chromatic adaptation tag the helper asks of display profiles.
// Usage: write-display-profile <output file>
#include <lcms2.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-display-profile <output file>\n");
        return 2;
    }
    const std::filesystem::path target(argv[1]);
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return 1;
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    const std::filesystem::path temporary = target.string() + ".tmp";
    const bool written = cmsSaveProfileToFile(profile, temporary.c_str()) != 0;
    cmsCloseProfile(profile);
    if (!written)
        return 1;
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    return renamed ? 1 : 0;
}
