/*
 * Checks how readDatasetValue turns stored datasets into LumfPropertyValue alternatives, and how
 * the array helpers read and write them. The read tests share a fixture that opens one metadata
 * file and one group in it. Its read helper starts from a marker text, so a value left alone can
 * be told from one that was replaced. The write test works on a scratch file of its own, which is
 * closed before h5py looks at it and then reopened read-only.
 */
#include <lumf/LumfFile.h>
#include <lumf/metadata/DatasetValue.h>
#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/LumfBaseNode.h>

#include "../NodeDataTestSupport.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using lumf::DocProperty;
using lumf::LumfPropertyValue;

namespace {

/// The metadata fixture, read-only, with its group "node".
class DatasetValue : public ::testing::Test {
protected:
    DatasetValue()
        : m_file(std::make_unique<lumf::LumfFile>(LUMF_METADATA_FIXTURE, false, true, false))
        , m_node(lumf::test::openGroupNode(*m_file, "node"))
    {
    }

    const lumf::LumfBaseNode& node() const { return *m_node; }

    /// The value read from a property that held `untouched` before.
    LumfPropertyValue read(const std::string& name, std::optional<std::uint64_t> limit = {})
    {
        // The call is expected to return true even where the value stays as it was, as for
        // "missing" or a dataset over the limit. Callers of this helper therefore have to compare
        // with untouched() to learn whether anything was stored.
        DocProperty property;
        property.value = untouched();
        EXPECT_TRUE(lumf::readDatasetValue(property, m_node.get(), name, limit, false)) << name;
        return property.value;
    }

    static LumfPropertyValue untouched() { return std::wstring(L"untouched"); }

private:
    // The order of these two members matters: the file is constructed first because the node is
    // opened from it, and it is destroyed last, after the node.
    std::unique_ptr<lumf::LumfFile> m_file;
    std::unique_ptr<lumf::test::TestNode> m_node;
};

/// True when h5py finds at `path` a float dataset of the values 1, 2, 3, ...
/// in `extents`, untyped; the script prints what differs.
bool h5pyFindsFloatArray(
    const std::string& path, const std::string& dataset, const std::string& extents)
{
    // Paths are quoted, but the extents are not, so "1 2 3" reaches the script as three arguments.
    const std::string command = std::string("'") + LUMF_PYTHON + "' '"
        + LUMF_CHECK_FLOAT_ARRAY_SCRIPT + "' '" + path + "' '" + dataset + "' " + extents;
    return std::system(command.c_str()) == 0;
}

// Fills in storage order, so counting2D(2, 4) has the rows 0 to 3 and 4 to 7. With no columns the
// loop does not run, but the array still keeps its row count.
lumf::FloatArray2D counting2D(std::size_t rows, std::size_t columns)
{
    lumf::FloatArray2D array(boost::extents[rows][columns]);
    for (std::size_t i = 0; i < array.num_elements(); ++i)
        array.data()[i] = float(i);
    return array;
}

} // namespace

TEST_F(DatasetValue, DatasetsBecomeValuesByKindAndShape)
{
    lumf::FloatArray3D cube(boost::extents[2][2][2]);
    for (std::size_t i = 0; i < 8; ++i)
        cube.data()[i] = float(i);
    const float four[] = { 0, 1, 2, 3 };
    std::vector<float> floats255(255);
    for (std::size_t i = 0; i < floats255.size(); ++i)
        floats255[i] = float(i);

    // Comparing variants checks the alternative as well as the content, so an int 1 would not pass
    // for a float 1. Three floats become a Vec3 and 3x3 floats a matrix, while four floats stay a
    // vector and 2x4 floats stay an array. A two-dimensional int dataset gives an empty int
    // vector. In halfVector the stored 1.5, -2.5 and 3 are cut towards zero to 1, -2 and 3.
    const struct {
        const char* name;
        LumfPropertyValue value;
    } cases[] = {
        // One element, whatever the shape.
        { "scalarFloat", 2.5f },
        { "scalarInt", std::int32_t(-7) },
        { "oneInt", std::int32_t(5) },
        { "oneByOneFloat", 1.5f },
        { "oneFloat", 0.25f },
        { "scalarText", std::wstring(L"Gr\u00fc\u00dfe") },
        { "scalarBoolean", true },
        // A single half is its stored bit pattern.
        { "scalarHalf", std::int32_t(0x3C00) },
        { "scalarInt64", std::numeric_limits<std::int32_t>::max() },
        { "table", std::wstring(L"Table (cols: a,b)") },
        // Several elements.
        { "textList", std::vector<std::wstring> { L"a", L"\u00e9t\u00e9" } },
        { "intVector", std::vector<std::int32_t> { 1, -2, 3, 4 } },
        { "intMatrix", std::vector<std::int32_t> {} },
        { "halfVector", std::vector<std::int32_t> { 1, -2, 3 } },
        { "vec3", ov::MatrixT<float, 3, 1> { 1.0f, 2.0f, 3.0f } },
        { "floatVector", std::vector<float> { 1, 2, 3, 4 } },
        { "matrix3", ov::MatrixT<float, 3, 3>::fromRows({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }) },
        { "array2", counting2D(2, 4) },
        { "array3", cube },
        { "array4", lumf::ShapedFloatArray({ 1, 2, 1, 2 }, four) },
        { "emptyRows", counting2D(3, 0) },
        { "tableVector", std::wstring(L"Table (cols: a,b)") },
        { "floats255", floats255 },
        // No alternative for boolean arrays; no dataset at all.
        { "booleanVector", untouched() },
        { "missing", untouched() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.name), c.value) << c.name;
}

// These datasets declare extents without the data to fill them. Two and three dimensions leave the
// property alone, while one dimension gives an empty vector of the matching kind. Contrast
// "emptyRows" above, whose 3x0 shape is kept.
TEST_F(DatasetValue, ExtentsNoStoredBytesBackAllocateNothing)
{
    EXPECT_EQ(read("hugeMatrix"), untouched());
    EXPECT_EQ(read("hugeCube"), untouched());
    EXPECT_EQ(read("manyEmptyRows"), untouched());
    EXPECT_EQ(read("hugeVector"), LumfPropertyValue(std::vector<float> {}));
    EXPECT_EQ(read("hugeInts"), LumfPropertyValue(std::vector<std::int32_t> {}));
}

TEST_F(DatasetValue, OnlyDatasetsBelowTheLimitAreRead)
{
    // The limit is exclusive: 256 elements fail a limit of 256, and 255 pass it. If a value were
    // left unread, std::get would throw below, because the property would still hold the marker
    // text.
    EXPECT_EQ(read("floats256", 256), untouched());
    EXPECT_EQ(std::get<std::vector<float>>(read("floats255", 256)).size(), 255u);
    EXPECT_EQ(std::get<std::vector<float>>(read("floats256")).size(), 256u);
    // One element is always read.
    EXPECT_EQ(read("scalarFloat", 0), LumfPropertyValue(2.5f));
}

TEST_F(DatasetValue, FlagsAreSetEvenWhenTheValueIsNotRead)
{
    const struct {
        const char* name;
        bool anyFlag;
        bool flag2Clear;
    } cases[] = {
        { "scalarFloat", false, true },
        { "flags1", true, true },
        { "flags2", true, false },
        { "flags3", true, false },
        { "bigFlagged", true, false },
    };
    for (const auto& c : cases) {
        DocProperty property;
        // Both flags start as the opposite of what is expected, so a call that fails to write them
        // cannot pass.
        property.anyFlag = !c.anyFlag;
        property.flag2Clear = !c.flag2Clear;
        ASSERT_TRUE(lumf::readDatasetValue(property, &node(), c.name, 256, true));
        EXPECT_EQ(property.anyFlag, c.anyFlag) << c.name;
        EXPECT_EQ(property.flag2Clear, c.flag2Clear) << c.name;
        EXPECT_TRUE(property.changed) << c.name;
    }
}

TEST_F(DatasetValue, FailuresNameTheProperty)
{
    DocProperty property;
    property.value = untouched();
    try {
        lumf::readDatasetValue(property, &node(), "opaque", {}, true);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The message joins the node name and the dataset name with a dot, then gives the cause.
        EXPECT_STREQ(error.what(), "Error converting property node.opaque: Unknown scalar type");
    }
    EXPECT_EQ(property.value, untouched());
    // The property is already marked as changed when the conversion throws, although its value is
    // still the old one.
    EXPECT_TRUE(property.changed);

    // A null node is no error: the call returns false and neither the value nor the changed mark
    // moves.
    DocProperty spare;
    spare.value = untouched();
    EXPECT_FALSE(lumf::readDatasetValue(spare, nullptr, "scalarFloat", {}, true));
    EXPECT_EQ(spare.value, untouched());
    EXPECT_FALSE(spare.changed);
}

TEST_F(DatasetValue, ArrayHelpersReadOneDimensionOnly)
{
    // The 9 is a marker: a refused read must leave the caller's vector exactly as it was.
    std::vector<std::int32_t> ints { 9 };
    EXPECT_FALSE(lumf::readIntArrayData(node(), "intMatrix", ints));
    EXPECT_EQ(ints, std::vector<std::int32_t> { 9 });
    EXPECT_TRUE(lumf::readIntArrayData(node(), "halfVector", ints));
    EXPECT_EQ(ints, (std::vector<std::int32_t> { 1, -2, 3 }));

    std::vector<float> floats { 9 };
    EXPECT_FALSE(lumf::readArrayAttribute(node(), "array2", floats));
    EXPECT_EQ(floats, std::vector<float> { 9 });
    EXPECT_TRUE(lumf::readArrayAttribute(node(), "halfVector", floats));
    EXPECT_EQ(floats, (std::vector<float> { 1.5f, -2.5f, 3.0f }));
    // One-dimensional, yet refused, because the data is not there. readDatasetValue reports the
    // same dataset as an empty vector instead.
    EXPECT_FALSE(lumf::readArrayAttribute(node(), "hugeVector", floats));
}

TEST(MetaDataHelpers, FloatArraysAreWrittenUntyped)
{
    lumf::test::ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    const std::uint64_t two = 2;
    const std::uint16_t halves[] = { 0x3C00, 0x4000 };
    // Puts a half dataset of another shape under the name first, so the float write below has to
    // replace its type and its extents, not just its elements.
    ASSERT_TRUE(node.writeHalfData("values", halves, 1, &two));

    const float data[] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_TRUE(lumf::writeFloatArrayData(node, "values", data, { 1, 2, 3 }));
    EXPECT_FALSE(node.getDataType("values").isSet());
    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(node.getDataShape("values", shape));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 1, 2, 3 }));
    float back[6] = {};
    ASSERT_TRUE(node.readFloatData("values", back, 6));
    EXPECT_TRUE(std::equal(back, back + 6, data));

    // Data that is not the shape's size writes nothing.
    EXPECT_FALSE(lumf::writeFloatArrayData(node, "short", std::span(data, 5), { 2, 3 }));
    EXPECT_FALSE(node.hasDataset("short"));

    // Closed before the check, since a separate Python process opens the same path next.
    scratch.close();
    EXPECT_TRUE(h5pyFindsFloatArray(scratch.path(), "/node/values", "1 2 3"));

    scratch.reopen(true);
    // The capture has to exist before the refused write, or its warning would be missed.
    lumf::test::LumfWarnings warnings;
    EXPECT_FALSE(lumf::writeFloatArrayData(scratch.node(), "other", data, { 6 }));
    EXPECT_FALSE(scratch.node().hasDataset("other"));
    EXPECT_EQ(warnings.texts(),
        std::vector<std::wstring> { L"File is read-only. No data written or removed." });
}
