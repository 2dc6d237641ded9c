/*
 * Feeds the file opener and the XML readers content that is cut short, bit-flipped, built from
 * entities or outside the format, and checks how they turn it down. The file-based tests alter a
 * fixture's bytes or build a document in memory, store it in the test temp directory and open it
 * through openTinctraFile. A refusal shows there as a null adaptor, or as an unsupported
 * measurement inside a file that still opens. The last test hands text straight to the version 2
 * and 3 document classes, where the exact error code is visible.
 */
#include "TinctraTestSupport.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>
#include <miravel/tinctra/reader/Tinctra2.h>
#include <miravel/tinctra/reader/Tinctra3.h>

#include <ov/base/StringConversion.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace MIRAVEL::tinctra {
namespace {

std::string contentOf(const std::wstring& path)
{
    std::ifstream in(ov::wstring_to_utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring written(const std::string& name, const std::string& content)
{
    // A later call with the same name overwrites the file, so an adaptor should be done with
    // before its name is reused.
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller opens it. Binary mode keeps damaged bytes exactly as given.
    std::ofstream(path, std::ios::binary) << content;
    return path.wstring();
}

/// Opens the content as a file and reads every measurement it offers.
std::size_t openAndReadAll(const std::string& name, const std::string& content)
{
    const auto adaptor = openTinctraFile(written(name, content));
    if (!adaptor)
        return 0;
    for (std::size_t i = 0; i < adaptor->measurementCount(); ++i)
        EXPECT_NE(adaptor->readMeasurement(i), nullptr);
    // One more than the count, so a file that opens with no measurements (1) differs from one that
    // is refused (0).
    return adaptor->measurementCount() + 1;
}

class DamagedFiles : public ::testing::TestWithParam<const char*> { };

TEST_P(DamagedFiles, TruncatedFilesDoNotOpen)
{
    const std::string good = contentOf(tinctra_test::fixture(GetParam()));
    // The lengths run from an empty file over a bare start of the XML declaration to a file that
    // lacks just its last 20 bytes.
    for (std::size_t length :
        { std::size_t(0), std::size_t(10), good.size() / 3, good.size() / 2, good.size() - 20 }) {
        SCOPED_TRACE(length);
        EXPECT_EQ(openTinctraFile(written("truncated.xml", good.substr(0, length))), nullptr);
    }
}

TEST_P(DamagedFiles, BitFlipsNeverCrash)
{
    const std::string good = contentOf(tinctra_test::fixture(GetParam()));
    // The fixed seed makes each run damage the same bits, so a failure can be repeated.
    std::mt19937 random(50);
    for (int round = 0; round < 60; ++round) {
        std::string damaged = good;
        for (int flip = 0; flip < 4; ++flip) {
            // The fixture must not be empty, since its size is the divisor here.
            const std::size_t at = random() % damaged.size();
            // Flips one of the eight bits of a byte. Two flips may hit the same bit and cancel
            // out.
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
        }
        // The result is ignored because a flip may leave a readable file. What counts is that
        // opening and reading return, with a non-null measurement for each index.
        openAndReadAll("flipped.xml", damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothVersions, DamagedFiles, ::testing::Values("v2-quality-control.xml", "v3-objects.xml"));

TEST(HostileFiles, EntityExpansionAndExternalEntitiesAreRefused)
{
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Tinctra [\n<!ENTITY a0 \"ha\">\n";
    // Each entity holds four references to the one before, so a11 would expand to 4^11 = 4,194,304
    // copies of "ha", about 8 MB from a document of a few hundred bytes.
    for (int i = 1; i < 12; ++i)
        bomb += "<!ENTITY a" + std::to_string(i) + " \"&a" + std::to_string(i - 1) + ";&a"
            + std::to_string(i - 1) + ";&a" + std::to_string(i - 1) + ";&a" + std::to_string(i - 1)
            + ";\">\n";
    const std::string body = "]>\n<Tinctra Version=\"VERSION\"><ColorQualityControl>"
                             "<StandardAndMeasurement><Standard><Color><ColorName>&a11;</ColorName>"
                             "</Color><Device/></Standard></StandardAndMeasurement>"
                             "</ColorQualityControl></Tinctra>\n";
    for (const char* version : { "2", "3" }) {
        std::string document = bomb + body;
        // The search is case-sensitive, so it passes over "version" in the declaration and
        // "Version" in the root tag and finds the placeholder of seven letters.
        document.replace(document.find("VERSION"), 7, version);
        EXPECT_EQ(openTinctraFile(written("bomb.xml", document)), nullptr);
    }
    const std::string external
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE Tinctra [\n"
          "<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
          "<Tinctra Version=\"2\"><ColorQualityControl><StandardAndMeasurement>"
          "<Standard><Color><ColorName>&secret;</ColorName></Color><Device/>"
          "</Standard></StandardAndMeasurement></ColorQualityControl></Tinctra>";
    const auto adaptor = openTinctraFile(written("external.xml", external));
    // Refusing the file and opening it without the entity's text are both accepted. If it opens,
    // the name must not contain "root", an account name that the referenced file holds on a usual
    // Unix system.
    if (adaptor) {
        ASSERT_EQ(adaptor->measurementCount(), 1u);
        EXPECT_EQ(adaptor->measurementName(0).find(L"root"), std::wstring::npos);
    }
}

// A spectrum is interpolated between neighbouring points: a repeated
// wavelength would turn its colours into NaN.
TEST(HostileFiles, ReflectancePointsThatDoNotStrictlyAscendAreRefused)
{
    const std::string good = contentOf(tinctra_test::fixture("v2-quality-control.xml"));
    const std::string second = "Wavelength=\"500\">0.5<";
    // Without this check a changed fixture would make replace() below throw for a position of
    // npos.
    ASSERT_NE(good.find(second), std::string::npos);
    const std::pair<const char*, const char*> cases[] = {
        { "repeated", "Wavelength=\"400\">0.5<" },
        { "descending", "Wavelength=\"300\">0.5<" },
    };
    for (const auto& [title, replacement] : cases) {
        SCOPED_TRACE(title);
        std::string content = good;
        content.replace(content.find(second), second.size(), replacement);
        const auto adaptor = openTinctraFile(written("unordered.xml", content));
        ASSERT_NE(adaptor, nullptr);
        // Makes sure that index 2 is still the measurement whose point was edited, before its
        // error is judged.
        ASSERT_EQ(adaptor->measurementName(2), L"Standard red");
        EXPECT_EQ(tinctra_test::errorOf(adaptor->readMeasurement(2)),
            L"Reflectance point wavelengths do not strictly ascend");
    }
    // The unedited bytes take the same route and read well, so the error above comes from the
    // changed wavelength alone.
    const auto ordered = openTinctraFile(written("ordered.xml", good));
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(tinctra_test::errorOf(ordered->readMeasurement(2)), L"(read)");
}

TEST(HostileFiles, ValuesOutsideTheFormatFailUnmarshalling)
{
    // Fills the reader's own members, so that unmarshal() sees an open document without a file.
    struct Content : xmlbind::c_xml_reader {
        explicit Content(std::string text)
        {
            m_content = std::move(text);
            m_open = true;
        }
    };
    v3::Tinctra document;
    EXPECT_EQ(document.unmarshal(
                  Content("<Tinctra Version=\"3\"><Resources><ColorSpecificationCollection>"
                          "<ColorSpecification Id=\"x\"><MeasurementSpec>"
                          "<WavelengthRange StartWL=\"70000\" Increment=\"1\"/>"
                          "</MeasurementSpec></ColorSpecification>"
                          "</ColorSpecificationCollection></Resources></Tinctra>")),
        xmlbind::ELMX_BAD_CONTENT);
    // The bad value sits deep inside Resources, yet none of that branch may remain in the document
    // after the failure.
    EXPECT_FALSE(document.isset_Resources());
    EXPECT_EQ(
        document.unmarshal(Content("<Tinctra Version=\"2\"/>")), xmlbind::ELMX_WRONG_DOCUMENT);
    v2::Tinctra older;
    EXPECT_EQ(older.unmarshal(Content("<Tinctra Version=\"2\"><ColorQualityControl>"
                                      "<StandardAndMeasurement/></ColorQualityControl></Tinctra>")),
        xmlbind::ELMX_BAD_CONTENT);
    // Text that is not well-formed has its own code, apart from well-formed XML with bad content
    // and from a document of the other version.
    EXPECT_EQ(older.unmarshal(Content("<Tinctra")), xmlbind::ELMX_BAD_XML);
}

} // namespace
} // namespace MIRAVEL::tinctra
