#include "ScratchFolder.h"

#include <miravel/mview/LumfMaterial.h>

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The loading opens a file lazily, and a lazy opening reaches a material's
// groups by their addresses, which gives them no path in HDF5. A texture read
// it refuses names the texture by the path the loading knows: asked for a
// path, HDF5 would search the whole file for the object, through groups the
// loading never opens, damaged ones among them.

namespace MIRAVEL::mview {
namespace {

/// A damage to "/a", which comes first in the file and which the loading of
/// the material "plain" never opens (see make_walked_damage.py).
struct UnopenedDamage {
    const char* kind;
    /// Why the eager opening refuses "/a".
    const char* fault;
};

const UnopenedDamage unopenedDamages[] = {
    { "link-version", "a link message of unknown version 9" },
    { "name-index",
        "dense link storage with a B-tree whose record counts do not match its records" },
};

/// What one opening or loading of the damaged file ended with.
struct DamagedFileEnds {
    /// The eager opening's last failure.
    std::string eagerRefusal;
    /// The material file's error the loading threw, and its last failure.
    std::string thrown;
    std::string reason;
};

/// Opens `path` eagerly, then loads its material "plain", in this process,
/// which it ends: with 0 when each ended as `expected` says, 1 otherwise.
/// Prints what it met.
[[noreturn]] void exitAfterDamagedFileEnds(
    const std::filesystem::path& path, const DamagedFileEnds& expected)
{
    DamagedFileEnds met;
    {
        const lumf::LumfFile eager(path, false, true, false);
        met.eagerRefusal = eager.isOpen() ? "opened" : lumf::getLastFailure();
    }
    LumfMaterial material;
    try {
        material.loadFromFileItem(path.wstring(), "plain", 0, nullptr, false, false);
        met.thrown = "loaded";
    } catch (const lumf::MaterialFileError& error) {
        met.thrown = error.what();
        met.reason = lumf::getLastFailure();
    } catch (const std::exception& error) {
        met.thrown = std::string("not the material file's error: ") + error.what();
    }
    std::fprintf(stderr, "eager: %s\nthrown: %s\nreason: %s\n", met.eagerRefusal.c_str(),
        met.thrown.c_str(), met.reason.c_str());
    std::exit(met.eagerRefusal == expected.eagerRefusal && met.thrown == expected.thrown
                && met.reason == expected.reason
            ? 0
            : 1);
}

TEST(LumfMaterialRefusalPlace, ARefusedTextureReadNamesTheTextureWithoutHdf5SearchingTheDamagedFile)
{
    // The loading runs in a child process, since HDF5 may crash: one started
    // afresh, as the program's other tests leave threads behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const UnopenedDamage& damage : unopenedDamages) {
        SCOPED_TRACE(damage.kind);
        const test::ScratchFolder folder;
        const auto path = folder.path() / (std::string(damage.kind) + ".lumf");
        const std::string command = std::string("'") + MVIEW_PYTHON + "' '" + MVIEW_TEST_SOURCE_DIR
            + "/make_walked_damage.py' " + damage.kind + " '" + MVIEW_LUMF_FIXTURE_DIR
            + "/svbrdf-fixture.lumf' '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto placed = [&](const std::string& object) {
            return " (object \"" + object + "\" in file \"" + path.string() + "\")";
        };
        const DamagedFileEnds expected {
            "Damaged group: " + std::string(damage.fault) + placed("/a"),
            "Initialization of resource \"DiffuseModel/Color\" failed.",
            "texture data: \"Data\" could not be read as floats: Dataset uses the filter "
            "\"scaleoffset\", which cannot be read"
                + placed("/com.orvane.Materials/plain/com.orvane.Resources/diffuse/Data"),
        };
        // HDF5 that has loaded a damaged header cannot shut down, and says so.
        EXPECT_EXIT(exitAfterDamagedFileEnds(path, expected), ::testing::ExitedWithCode(0),
            ::testing::Not(::testing::HasSubstr("infinite loop closing library")));
    }
}

} // namespace
} // namespace MIRAVEL::mview
