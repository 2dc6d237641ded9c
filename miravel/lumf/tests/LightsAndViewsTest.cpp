/*
 * Checks how a representation node reads its light and view tables into records and how it counts
 * their rows. Each test builds a DirectionTablesFixture, fetches a representation by a name and an
 * index, and sets the result of getLights and getViews against getNumLights and getNumViews.
 * Reading and counting are checked apart because they can disagree: a table whose columns are
 * unusable gives no records, yet its rows still count.
 */
#include "DirectionTablesFixture.h"

#include <lumf/node/LightsAndViews.h>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using lumf::LightRecord;
using lumf::ViewRecord;
using lumf::test::DirectionTablesFixture;

namespace {

std::vector<LightRecord> lightsOf(const lumf::LumfRepresentationNode& representation)
{
    std::vector<LightRecord> out(1); // a stale entry the reader must clear
    representation.getLights(out);
    return out;
}

// Starts with one default entry as lightsOf does, so an empty result shows that getViews cleared
// the vector and did not merely append nothing.
std::vector<ViewRecord> viewsOf(const lumf::LumfRepresentationNode& representation)
{
    std::vector<ViewRecord> out(1);
    representation.getViews(out);
    return out;
}

} // namespace

// Looks at the last row of each table, so the reader has to step through the rows. The six fields
// of the light differ from each other (12, 102, 0.5, 0.25, 0.3, 1.0), so two swapped columns would
// show.
TEST(LightsAndViews, FullTablesGiveEveryColumn)
{
    DirectionTablesFixture f;
    const auto* representation = f.representation("tables", 0);
    ASSERT_NE(representation, nullptr);
    const auto lights = lightsOf(*representation);
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[2].lampId, 12);
    EXPECT_EQ(lights[2].llsId, 102);
    EXPECT_FLOAT_EQ(lights[2].rotation, 0.5f);
    EXPECT_FLOAT_EQ(lights[2].llsAngle, 0.25f);
    EXPECT_FLOAT_EQ(lights[2].theta, 0.3f);
    EXPECT_FLOAT_EQ(lights[2].phi, 1.0f);
    const auto views = viewsOf(*representation);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].cameraId, 21);
    EXPECT_FLOAT_EQ(views[1].rotation, 0.5f);
    EXPECT_FLOAT_EQ(views[1].theta, 0.4f);
    EXPECT_FLOAT_EQ(views[1].phi, 0.75f);
    EXPECT_EQ(representation->getNumLights(), 3u);
    EXPECT_EQ(representation->getNumViews(), 2u);
}

TEST(LightsAndViews, LowerCaseTablesWithoutOptionalColumnsGiveZeros)
{
    DirectionTablesFixture f;
    const auto* representation = f.representation("tables", 1);
    ASSERT_NE(representation, nullptr);
    const auto lights = lightsOf(*representation);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[1].lampId, 11);
    EXPECT_EQ(lights[1].llsId, 0);
    // Compared exactly: a field without a column must be zero itself, while the row is kept with
    // its other fields.
    EXPECT_EQ(lights[1].rotation, 0.0f);
    EXPECT_EQ(lights[1].llsAngle, 0.0f);
    EXPECT_FLOAT_EQ(lights[1].theta, 0.2f);
    const auto views = viewsOf(*representation);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].rotation, 0.0f);
    EXPECT_EQ(representation->getNumLights(), 2u);
    EXPECT_EQ(representation->getNumViews(), 2u);
}

// The two tables are looked up independently: no lights are found here, and the four views must
// still be read.
TEST(LightsAndViews, RepresentationInfoIsSearchedUnderLowerCaseNamesOnly)
{
    DirectionTablesFixture f;
    const auto* representation = f.representation("tables", 2);
    ASSERT_NE(representation, nullptr);
    EXPECT_TRUE(lightsOf(*representation).empty());
    EXPECT_EQ(representation->getNumLights(), 0u);
    const auto views = viewsOf(*representation);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[3].cameraId, 23);
    EXPECT_EQ(representation->getNumViews(), 4u);
}

// A missing angle column drops the whole table instead of giving zeros as an optional column does:
// 3 light rows and 5 view rows yield no record.
TEST(LightsAndViews, TableWithoutAnAngleColumnIsRejected)
{
    DirectionTablesFixture f;
    const auto* representation = f.representation("tables", 3);
    ASSERT_NE(representation, nullptr);
    EXPECT_TRUE(lightsOf(*representation).empty());
    EXPECT_TRUE(viewsOf(*representation).empty());
    // The rows are still counted.
    EXPECT_EQ(representation->getNumLights(), 3u);
    EXPECT_EQ(representation->getNumViews(), 5u);
}

// The exception leaves the reader, so a caller has to expect it. Counting does not depend on the
// column types and still gives 2 after both throws.
TEST(LightsAndViews, MistypedColumnsThrowButAreCounted)
{
    DirectionTablesFixture f;
    const auto* representation = f.representation("tables", 4);
    ASSERT_NE(representation, nullptr);
    std::vector<LightRecord> lights;
    EXPECT_THROW(representation->getLights(lights), std::bad_variant_access);
    std::vector<ViewRecord> views;
    EXPECT_THROW(representation->getViews(views), std::bad_variant_access);
    EXPECT_EQ(representation->getNumLights(), 2u);
    EXPECT_EQ(representation->getNumViews(), 2u);
}

TEST(LightsAndViews, EmptyTablesAndMissingTables)
{
    DirectionTablesFixture f;
    const auto* noRows = f.representation("tables", 5);
    ASSERT_NE(noRows, nullptr);
    EXPECT_TRUE(lightsOf(*noRows).empty());
    EXPECT_TRUE(viewsOf(*noRows).empty());
    EXPECT_EQ(noRows->getNumLights(), 0u);

    // A missing light table gives the same answers as one without rows: a cleared vector and a
    // count of 0.
    const auto* lowerViewsOnly = f.representation("btf", 2);
    ASSERT_NE(lowerViewsOnly, nullptr);
    EXPECT_TRUE(lightsOf(*lowerViewsOnly).empty());
    EXPECT_EQ(lowerViewsOnly->getNumLights(), 0u);
}
