/*
 * Exercises what a node reports and stores around its HDF5 datasets: which links count, the order
 * of names, attributes, data types and flags. A fixture file supplies known content, while a
 * scratch file gives an empty node that a test fills itself. Where a state cannot be reached
 * through the node, tests call HDF5 directly on the node's group id, and they close every handle
 * they open. The node is then asked again and must answer from what the file now holds, except
 * where an eager tree is meant to ignore the change.
 */
#include <lumf/node/NodeHelpers.h>

#include "NodeDataTestSupport.h"

#include <lumf/MaterialFileError.h>

#include <gtest/gtest.h>

#include <stdexcept>

using lumf::DataType;
using lumf::StoredString;
using lumf::test::FixtureNodeFile;
using lumf::test::ScratchNodeFile;

namespace {

// Writes a one-dimensional dataset of ones. The address of count doubles as the list of
// dimensions, which works because the rank is 1.
void writeFloats(lumf::LumfBaseNode& node, const std::string& name, std::uint64_t count = 2)
{
    const std::vector<float> values(count, 1.0f);
    node.writeData(name, values.data(), H5T_NATIVE_FLOAT, 4, 1, &count);
}

} // namespace

TEST(NodeData, SoftAndExternalLinksAreNeitherDatasetsNorGroups)
{
    FixtureNodeFile fixture;
    lumf::LumfBaseNode& node = fixture.node();
    EXPECT_TRUE(node.hasDataset("values"));
    EXPECT_TRUE(node.hasData("values"));
    EXPECT_TRUE(node.hasChildGroup("child"));
    EXPECT_FALSE(node.hasDataset("child"));
    EXPECT_FALSE(node.hasChildGroup("values"));
    // To the node these links are as good as absent: size 0 and kind 0 are the same answers a
    // missing dataset gets. A query that followed links would report the target instead.
    for (const char* link : { "softData", "softGroup", "externalData", "externalGroup" }) {
        EXPECT_FALSE(node.hasDataset(link)) << link;
        EXPECT_FALSE(node.hasChildGroup(link)) << link;
        EXPECT_EQ(node.getDataSize(link), 0u) << link;
        EXPECT_EQ(node.getDataKind(link, true), 0) << link;
    }
    // The -1 fill makes a write visible: a refused read must leave the caller's buffer as it was.
    float secret[3] = { -1, -1, -1 };
    EXPECT_FALSE(node.readFloatData("externalData", secret, 3));
    EXPECT_EQ(secret[0], -1.0f);
    EXPECT_FALSE(node.hasDataset(""));
    EXPECT_FALSE(node.hasChildGroup(""));
    EXPECT_FALSE(node.hasDataset("missing"));

    // The append call keeps what the vector already holds, whereas getDatasetNames further down
    // replaces it; "kept" tells the two apart.
    std::vector<std::string> names { "kept" };
    node.appendDatasetNames(names, false);
    const std::vector<std::string> datasets { "enum", "halfBits", "halfWidened", "latin",
        "legacyBoolean", "mixed", "narrowExpected", "narrowInput", "oddType", "stamp", "swapped",
        "table", "textList", "untypedStamp", "values", "vlenText" };
    std::vector<std::string> expected { "kept" };
    expected.insert(expected.end(), datasets.begin(), datasets.end());
    EXPECT_EQ(names, expected);
    // The count follows the same rule as the list, so the child group and the four links are in
    // neither.
    EXPECT_EQ(node.getNumDatasets(), datasets.size());
    // The fixture's groups do not index creation order: name order instead.
    node.getDatasetNames(names, true);
    EXPECT_EQ(names, datasets);
}

TEST(NodeData, DatasetNamesInCreationOrderSkipChildGroups)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    // The order test rests on this difference: the scratch node's group indexes creation order,
    // the root group does not.
    EXPECT_TRUE(lumf::isCreationOrderIndexed(node.getGroupId()));
    EXPECT_FALSE(lumf::isCreationOrderIndexed(scratch.file().getRootNode()->getGroupId()));
    writeFloats(node, "zeta");
    H5Gclose(H5Gcreate2(node.getGroupId(), "group", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    writeFloats(node, "alpha");
    // The target is a real dataset, so the link is skipped for being a link and not because it
    // leads nowhere.
    H5Lcreate_soft("/node/zeta", node.getGroupId(), "soft", H5P_DEFAULT, H5P_DEFAULT);
    writeFloats(node, "mid");

    std::vector<std::string> names;
    node.getDatasetNames(names, true);
    EXPECT_EQ(names, (std::vector<std::string> { "zeta", "alpha", "mid" }));
    node.getDatasetNames(names, false);
    EXPECT_EQ(names, (std::vector<std::string> { "alpha", "mid", "zeta" }));
    EXPECT_EQ(node.getNumDatasets(), 3u);
}

TEST(NodeData, ChildNamedAsksTheFileOnlyWhenItIsReadLazily)
{
    {
        FixtureNodeFile lazy(true);
        EXPECT_TRUE(lazy.node().hasChildNamed("child"));
        EXPECT_FALSE(lazy.node().hasChildNamed("softGroup"));
        EXPECT_FALSE(lazy.node().hasChildNamed("values"));
    }
    // An eager tree holds every child already; a group it does not hold
    // (made behind its back here) is no child.
    ScratchNodeFile scratch;
    // Made through HDF5 after the tree was loaded, so only a query to the file could discover it.
    H5Gclose(
        H5Gcreate2(scratch.node().getGroupId(), "late", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    EXPECT_FALSE(scratch.node().hasChildNamed("late"));
}

TEST(NodeData, LinkQueriesOnABrokenGroupThrow)
{
    // A node with an invalid group id makes the first HDF5 call fail, which shows that a failed
    // query throws and is not mistaken for "no such dataset".
    lumf::test::TestNode orphan;
    orphan.setGroupId(H5I_INVALID_HID);
    try {
        orphan.hasDataset("x");
        FAIL() << "no exception";
    } catch (const lumf::MaterialFileError& error) {
        // The prescribed text first, then the call, the object and HDF5's
        // own account.
        const std::string text = error.what();
        // With start position 0, rfind can match at the front alone, so the result 0 means that
        // the text begins with this prefix.
        EXPECT_EQ(text.rfind("HDF5 call failed: H5Lexists (object \"/x\" in file \"?\"): ", 0), 0u)
            << text;
        EXPECT_NE(text.find("H5Lexists: "), std::string::npos) << text;
        // Callers that catch only std::runtime_error must still receive this error.
        EXPECT_NE(dynamic_cast<const std::runtime_error*>(&error), nullptr);
    }
    EXPECT_THROW(orphan.getNumDatasets(), std::runtime_error);
    // An empty name is answered before HDF5 is asked, so not even a broken group makes it throw.
    EXPECT_FALSE(orphan.hasDataset(""));
}

TEST(NodeData, StringAttributesKeepTheirCharacterSet)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    const hid_t group = node.getGroupId();
    // The three bytes are the UTF-8 form of U+20AC; the flag records that character set beside
    // them.
    const StoredString utf8 { "\xe2\x82\xac", true };
    EXPECT_TRUE(node.setStringAttribute("lumf.comment", utf8));
    EXPECT_TRUE(node.setStringAttribute("lumf.comment", utf8)); // replaces
    // The static function refuses a name that exists, while the member function above replaces the
    // value. Swapping one for the other would change what a second write does.
    EXPECT_FALSE(lumf::LumfBaseNode::writeStringAttribute(group, "lumf.comment", utf8));
    StoredString read;
    ASSERT_TRUE(lumf::LumfBaseNode::readStringAttribute(group, "lumf.comment", read));
    EXPECT_EQ(read, utf8);
    EXPECT_EQ(node.getComment(), L"\u20ac");

    // A lone 0xE9 is not valid UTF-8. With the flag off it is taken as a single-byte character and
    // becomes U+00E9.
    EXPECT_TRUE(node.setStringAttribute("lumf.id", StoredString { "\xe9", false }));
    EXPECT_EQ(node.getId(), L"\u00e9");
    EXPECT_FALSE(lumf::LumfBaseNode::readStringAttribute(group, "absent", read));

    // A fixed-length string attribute is not read.
    const hid_t fixed = H5Tcopy(H5T_C_S1);
    // Four bytes hold "abc" and its terminating zero.
    H5Tset_size(fixed, 4);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(group, "fixed", fixed, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(attribute, fixed, "abc");
    H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(fixed);
    EXPECT_FALSE(lumf::LumfBaseNode::readStringAttribute(group, "fixed", read));

    const std::int32_t major = 1;
    EXPECT_TRUE(node.writeScalarAttribute("lumf.version.major", &major, H5T_NATIVE_INT32));
    const std::int32_t again = 7;
    EXPECT_TRUE(node.writeScalarAttribute("lumf.version.major", &again, H5T_NATIVE_INT32));
    std::int32_t stored = 0;
    // Read back through HDF5 directly, so that the stored value is seen and not one the node might
    // remember.
    const hid_t version = H5Aopen(group, "lumf.version.major", H5P_DEFAULT);
    H5Aread(version, H5T_NATIVE_INT32, &stored);
    H5Aclose(version);
    EXPECT_EQ(stored, 7);
}

TEST(NodeData, CommentAndIdOfAnH5pyFile)
{
    FixtureNodeFile fixture;
    EXPECT_EQ(fixture.node().getComment(), L"Kommentar \u00fcber \u20ac");
    EXPECT_EQ(fixture.node().getId(), L"id-17");
    EXPECT_EQ(fixture.file().getRootNode()->getComment(), L"");
}

TEST(NodeData, DataTypesOfTheFixture)
{
    FixtureNodeFile fixture;
    lumf::LumfBaseNode& node = fixture.node();
    EXPECT_EQ(node.getDataType("legacyBoolean"), DataType::boolean);
    EXPECT_EQ(node.getDataType("halfBits"), DataType::half);
    EXPECT_EQ(node.getDataType("stamp"), DataType::timestamp);
    // A dataset without a stored type and a dataset that does not exist give the same unset type;
    // telling them apart takes hasDataset.
    EXPECT_FALSE(node.getDataType("values").isSet());
    EXPECT_FALSE(node.getDataType("missing").isSet());
    // An unrecognised type name is kept as text, so it counts as set and can still be shown or
    // passed on.
    const DataType odd = node.getDataType("oddType");
    EXPECT_TRUE(odd.isSetButUnknown());
    EXPECT_EQ(odd.wstring(), L"weird");

    // Kinds, by stored class and special type.
    const struct {
        const char* name;
        bool allowHalf;
        int kind;
    } kinds[] = {
        { "missing", true, 0 },
        { "vlenText", true, 1 },
        { "oddType", true, 2 },
        { "values", true, 3 },
        { "table", true, 4 },
        { "legacyBoolean", false, 5 },
        { "halfBits", true, 6 },
        { "halfBits", false, 2 },
    };
    // "halfBits" is listed twice: it is kind 6 if the caller accepts halves and otherwise 2, the
    // kind that "oddType" also gets.
    for (const auto& k : kinds)
        EXPECT_EQ(node.getDataKind(k.name, k.allowHalf), k.kind) << k.name;
    bool utf8 = false;
    EXPECT_EQ(node.getDataKind("vlenText", false, &utf8), 1);
    EXPECT_TRUE(utf8);
    EXPECT_EQ(node.getDataKind("latin", false, &utf8), 1);
    EXPECT_FALSE(utf8);
    // Set to true beforehand so that the reset is visible: the flag is written even when there is
    // no dataset.
    utf8 = true;
    EXPECT_EQ(node.getDataKind("missing", false, &utf8), 0);
    EXPECT_FALSE(utf8);
    try {
        // A stored class outside the known kinds throws, which keeps it distinct from kind 0 for a
        // missing dataset.
        node.getDataKind("enum", true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown scalar type");
    }
}

TEST(NodeData, SettingTheTypeHandlesTheOlderBooleanMarker)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    writeFloats(node, "data");
    // H5Aexists returns a negative number on failure, hence the comparison with 0 and no plain
    // conversion to bool.
    const auto hasMarker = [&node] {
        const hid_t dataset = H5Dopen2(node.getGroupId(), "data", H5P_DEFAULT);
        const bool present = H5Aexists(dataset, "lumf.boolean") > 0;
        H5Dclose(dataset);
        return present;
    };
    // No value is written to the attribute: its presence alone makes the dataset count as boolean.
    const auto addMarker = [&node] {
        const hid_t dataset = H5Dopen2(node.getGroupId(), "data", H5P_DEFAULT);
        const hid_t space = H5Screate(H5S_SCALAR);
        H5Aclose(
            H5Acreate2(dataset, "lumf.boolean", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT));
        H5Sclose(space);
        H5Dclose(dataset);
    };
    addMarker();
    EXPECT_EQ(node.getDataType("data"), DataType::boolean);
    // Setting boolean leaves the marker in place, since both say the same.
    EXPECT_TRUE(node.setDataType("data", DataType(DataType::boolean)));
    EXPECT_TRUE(hasMarker());
    EXPECT_EQ(node.getDataType("data"), DataType::boolean);
    // Any other type contradicts the marker, so it has to go along with the change; an unset type,
    // tried next, removes it as well.
    EXPECT_TRUE(node.setDataType("data", DataType(DataType::half)));
    EXPECT_FALSE(hasMarker());
    EXPECT_EQ(node.getDataType("data"), DataType::half);

    addMarker();
    EXPECT_TRUE(node.setDataType("data", DataType()));
    EXPECT_FALSE(hasMarker());
    EXPECT_FALSE(node.getDataType("data").isSet());

    EXPECT_TRUE(node.setDataType("data", DataType(DataType::link)));
    addMarker();
    // Clearing has to remove two things, the stored type and the marker, or the dataset would
    // still read as boolean.
    node.clearDataType("data");
    EXPECT_FALSE(hasMarker());
    EXPECT_FALSE(node.getDataType("data").isSet());
    EXPECT_FALSE(node.setDataType("missing", DataType(DataType::half)));
}

TEST(NodeData, FlagsDefaultToZero)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    writeFloats(node, "data");
    EXPECT_EQ(node.getDataFlags("data"), 0);
    EXPECT_EQ(node.getDataFlags("missing"), 0);
    EXPECT_TRUE(node.setDataFlags("data", 5));
    // The second write replaces the first, and a negative value comes back with its sign.
    EXPECT_TRUE(node.setDataFlags("data", -3));
    EXPECT_EQ(node.getDataFlags("data"), -3);
    EXPECT_FALSE(node.setDataFlags("missing", 1));
}
