/*
 * Provokes one failure per table row and checks that callers can catch it in several ways: as
 * UtilsError, as std::exception, as the standard type the row names and as ov::Error. Each row
 * pairs a failing call with that type and the start of its message, and one loop runs the rows in
 * order.
 */
#include <miravel/utils/ErrorList.h>
#include <miravel/utils/FactorizedBRDFSampler.h>
#include <miravel/utils/KMeans.h>
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/TextureFiles.h>
#include <miravel/utils/UtilsError.h>
#include <miravel/utils/Xml.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

using namespace MIRAVEL::utils;

namespace {

struct ErrorCase {
    const char* name;
    std::function<void()> call;
    const std::type_info& standardType;
    std::string messageStart;
};

} // namespace

TEST(UtilsError, BadInputIsAnOvErrorOfTheDocumentedStandardType)
{
    const ErrorCase cases[] = {
        { "3D k-means",
            [] {
                Texture<double> features(2, 2, 2, 1);
                Texture<int> labels;
                std::vector<double> centres;
                kmeans(features, labels, centres, 1, 1, 1, 0, nullptr);
            },
            typeid(std::runtime_error), "kmeans does not support 3D textures yet" },
        { "density of 129 bins",
            [] {
                const std::vector<float> values(129, 1.0f);
                Density1D().build(values.data(), 129);
            },
            typeid(std::runtime_error), "Static data assumption violated (Density1D)" },
        { "two channels to a picture",
            [] { saveTextureWithFreeImage("x.png", Texture<unsigned char>(1, 1, 1, 2)); },
            typeid(std::runtime_error), "unsupported channel count for FreeImage" },
        { "point representation 3",
            [] {
                std::vector<ScatteredDataInterpolator::Sample> out;
                convertPointRepresentation({}, 3, out, 1);
            },
            typeid(std::invalid_argument), "Invalid point representation" },
        { "parallel loop messages",
            [] {
                // The empty entry is dropped before joining, so three entries give "a, b" and not
                // "a, , b".
                throwWithItemList({ "a", "", "b" }, "Loop");
            },
            typeid(std::runtime_error), "Loop: a, b" },
        { "malformed XML", [] { MIRAVEL::xmlParseString("<a><b></a>"); },
            typeid(std::runtime_error), "Error parsing XML: " },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Records the failure without throwing, so the remaining rows still run. An exception
            // that is no UtilsError passes the catch below and ends the whole test.
            ADD_FAILURE() << "no exception";
        } catch (const UtilsError& error) {
            // A backward search from index 0 can match at index 0 alone, which makes this a prefix
            // test.
            EXPECT_EQ(std::string(error.what()).rfind(c.messageStart, 0), 0u) << error.what();
            // The standard type comes first, so its catch clauses and its
            // what() are the ones callers always had.
            const auto* standard = dynamic_cast<const std::exception*>(&error);
            ASSERT_NE(standard, nullptr);
            EXPECT_STREQ(standard->what(), error.what());
            // Just the point representation row takes this branch. A row with a third type would
            // be checked as std::runtime_error unless it gets a branch of its own.
            if (c.standardType == typeid(std::invalid_argument))
                EXPECT_NE(dynamic_cast<const std::invalid_argument*>(&error), nullptr);
            else
                EXPECT_NE(dynamic_cast<const std::runtime_error*>(&error), nullptr);
            const auto* ovError = dynamic_cast<const ov::Error*>(&error);
            EXPECT_NE(ovError, nullptr);
        }
    }
}
