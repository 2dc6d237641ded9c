#pragma once

#include <array>
#include <filesystem>
#include <vector>

namespace Libraries::ViewerLibrary::Control::Environments {

/// One "Object" element of the light-booth configuration file.
struct EnvironmentObjectEntry {
    /// The configuration folder joined with "ObjectFile".
    std::filesystem::path objectFile;
    /// The configuration folder joined with "TextureFile".
    std::filesystem::path textureFile;
    /// Multiplies every value of a float picture.
    double brightnessCorrection = 1.0;
    bool doubleSided = false;
};

/// The booth objects in document order and the booth's origin ("Origin"
/// X, Y, Z, the first such element).
struct EnvironmentObjectsConfiguration {
    std::vector<EnvironmentObjectEntry> objectEntries;
    std::array<float, 3> origin { 0.0f, 0.0f, 0.0f };
};

/// Reads the whole XML file or throws on its first error: the XML reader's
/// FilesystemException (5) and FileFormatException for the file,
/// InternalException "Invalid XML file" without a root element, and
/// FileFormatException for the file with the element helpers' detail for
/// missing or invalid attributes and a missing "Origin". The named files
/// are not checked. Paths are joined to the file's folder as text (an
/// absolute text does not replace the folder).
EnvironmentObjectsConfiguration readEnvironmentObjectsConfiguration(
    const std::filesystem::path& path);

} // namespace Libraries::ViewerLibrary::Control::Environments
