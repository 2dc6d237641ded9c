/*
 * Checks the path helpers against real files in a scratch folder, plus signature reading from
 * streams and a few system queries. The file tests build up their folder step by step, so an
 * expectation holds only for the files created above it. Several cases use paths that do not
 * exist, because the helpers must give a defined answer for those too.
 */
#include <miravel/utils/Paths.h>
#include <miravel/utils/SystemInfo.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace MIRAVEL::utils;
using MIRAVEL::utils::test::ScratchFolder;

TEST(Paths, CaseInsensitiveComparison)
{
    EXPECT_TRUE(isSamePathIgnoringCase("/Data/a", "/data/A"));
    EXPECT_FALSE(isSamePathIgnoringCase("/Data", "/Data/a"));
    EXPECT_FALSE(isSamePathIgnoringCase("/Data/b", "/Data/a"));
    // UTF-8 names compare whatever the process locale.
    EXPECT_TRUE(isSamePathIgnoringCase("/d/Gr\xC3\xB6\xC3\x9F"
                                       "e",
        "/d/Gr\xC3\xB6\xC3\x9F"
        "e"));
    // The literals are split before the e because a hex escape takes in any hex digits that
    // follow, so \x9Fe would be a single value too large for a char. The two names differ only in
    // the byte after the first C3, B6 against A4.
    EXPECT_FALSE(isSamePathIgnoringCase("/d/Gr\xC3\xB6\xC3\x9F"
                                        "e",
        "/d/Gr\xC3\xA4\xC3\x9F"
        "e"));
}

TEST(Paths, HiddenAndSystemFiles)
{
    ScratchFolder scratch;
    // The unnamed stream creates an empty file and closes it at the end of the statement.
    std::ofstream(scratch / ".hidden");
    std::ofstream(scratch / "shown");
    EXPECT_TRUE(isHiddenFile(scratch / ".hidden"));
    EXPECT_FALSE(isHiddenFile(scratch / "shown"));
    EXPECT_FALSE(isSystemFile(scratch / "shown"));
    // A path that does not exist counts as both hidden and system.
    EXPECT_TRUE(isHiddenFile(scratch / "absent"));
    EXPECT_TRUE(isSystemFile(scratch / "absent"));
}

TEST(Paths, NormalisingAndSplitting)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "a" / "b");
    // The scratch folder may itself be reached through a symbolic link, so the expected path
    // starts from its canonical form.
    const auto canonical = std::filesystem::canonical(scratch.path());
    EXPECT_EQ(absoluteNormalizedPath(scratch.path() / "a" / ".." / "a" / "b" / "."),
        canonical / "a" / "b");
    // Relative input stays relative; only the trailing slash or dot goes.
    EXPECT_EQ(absoluteNormalizedPath("relative/x/"), std::filesystem::path("relative/x"));
    EXPECT_EQ(absoluteNormalizedPath("relative/x/."), std::filesystem::path("relative/x"));
    EXPECT_EQ(absoluteNormalizedPath("/no/such/place/."), std::filesystem::path("/no/such/place"));
    EXPECT_EQ(splitPath("/no/such"), (std::vector<std::filesystem::path> { "/", "no", "such" }));
}

TEST(Paths, LocalizedVariants)
{
    ScratchFolder scratch;
    const auto page = scratch / "All-Licenses.htm";
    // With no variant present the page path comes back as given, although the page itself was
    // never created.
    EXPECT_EQ(findLocalizedFile(page, "de_DE", "_"), page);
    std::filesystem::create_directories(scratch / "de");
    std::ofstream(scratch / "de" / "All-Licenses.htm");
    EXPECT_EQ(findLocalizedFile(page, "de_DE", "_"), scratch / "de" / "All-Licenses.htm");
    // Each file created from here on outranks the one before: the language folder is weakest, then
    // the _de suffix, then the full _de_DE suffix.
    std::ofstream(scratch / "All-Licenses_de.htm");
    EXPECT_EQ(findLocalizedFile(page, "de_DE", "_"), scratch / "All-Licenses_de.htm");
    std::ofstream(scratch / "All-Licenses_de_DE.htm");
    EXPECT_EQ(findLocalizedFile(page, "de_DE", "_"), scratch / "All-Licenses_de_DE.htm");
}

TEST(Paths, LocalizedVariantsStayInTheFolderOfThePage)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "docs");
    const auto page = scratch / "docs" / "All-Licenses.htm";
    // Files an escaping language tag would reach.
    std::filesystem::create_directories(scratch / "other");
    std::ofstream(scratch / "other" / "All-Licenses.htm");
    std::ofstream(scratch / "All-Licenses.htm");
    // The first tag is an absolute path, which would replace the page's folder if joined with
    // operator/. The last two hide the dots behind a valid language part, so checking only the
    // start of a tag would not be enough.
    const std::string tags[]
        = { (scratch / "other").string(), "..", "../other", "de_..", "de/../.." };
    for (const std::string& tag : tags)
        EXPECT_EQ(findLocalizedFile(page, tag, "_"), page) << tag;
}

TEST(Paths, Signatures)
{
    std::istringstream matching("BTFDATA rest");
    EXPECT_TRUE(readSignature(matching, "BTFDATA"));
    EXPECT_EQ(matching.get(), ' ');
    std::istringstream other("OTHERSIG");
    EXPECT_FALSE(readSignature(other, "BTFDATA"));
    // A mismatch puts the stream back where it was, so another signature can be tried.
    EXPECT_EQ(other.tellg(), 0);
    std::istringstream shortStream("BT");
    EXPECT_FALSE(readSignature(shortStream, "BTFDATA"));
    EXPECT_TRUE(shortStream.fail());
    std::istringstream untouched("x");
    // Unlike the short read above, a 255-character signature leaves the stream unmoved and not
    // failed, since tellg would otherwise give -1.
    EXPECT_FALSE(readSignature(untouched, std::string(255, 'x')));
    EXPECT_EQ(untouched.tellg(), 0);
}

TEST(SystemInfo, MemoryAndMonitorProfile)
{
    EXPECT_GT(getTotalPhysicalMemory(), 0u);
    EXPECT_LE(getAvailablePhysicalMemory(), getTotalPhysicalMemory());
    // Tests run without a display: no profile.
    if (!std::getenv("DISPLAY")) {
        EXPECT_EQ(getMonitorIccProfilePath(0, 0), std::filesystem::path());
    }
}
