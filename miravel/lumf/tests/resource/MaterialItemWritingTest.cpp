#include "../MaterialTestSupport.h"
#include "../ResourceTestFile.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/SpectrumNodeReading.h>
#include <lumf/resource/SpectrumNodeWriting.h>
#include <lumf/resource/UniformResources.h>

#include <H5Tpublic.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

const std::string representationTypeKey = "com.orvane.Svbrdf";

/// What the stand-in writers were given, in call order.
struct WriteLog {
    // The three vectors grow together: entry i of each belongs to the same call, a failing call
    // included.
    std::vector<std::string> tags;
    std::vector<std::shared_ptr<WrittenResourceMap>> maps;
    std::vector<int> modes;
};

// Callers dereference the result without a check, so both branches ask for the group with true.
LumfBaseNode* representationGroup(LumfMaterialNode& material, bool asEditInput)
{
    if (asEditInput)
        return material.getMiravelEditNode(true)->getEditInputSemantics(true);
    return material.getRepresentationsNode(true);
}

/// A representation whose writer stands in for the real one: it reuses the
/// node at its index or appends one, tags the node with its name, takes the
/// index written and optionally a new version, or fails as a writer does.
class TaggedRepresentation final : public LumfRepresentationItem {
public:
    TaggedRepresentation(std::string tag, int storedIndex, WriteLog& log)
        : m_tag(std::move(tag))
        , m_log(log)
    {
        // An index of -1 marks an item that has no stored node yet.
        setIndex(storedIndex);
        // Anything but 1.0.0 will do here: the reordering of a version one entry then starts only
        // where a test sets versionAfterWrite.
        setVersion({ 1, 2, 0 });
    }
    std::optional<LumfVersion> versionAfterWrite;
    bool failing = false;

    bool writeToFile(LumfMaterialNode* material, int* writtenIndex, int writeMode, bool asEditInput,
        std::shared_ptr<WrittenResourceMap> written) override
    {
        // Logged before the failure check, so that a failing attempt still counts as a call.
        m_log.tags.push_back(m_tag);
        m_log.maps.push_back(written);
        m_log.modes.push_back(writeMode);
        if (failing) {
            *writtenIndex = -1;
            // The failure touches no node: whatever was stored at the old index stays there, while
            // both the item and the caller see -1.
            setIndex(-1);
            return false;
        }
        LumfBaseNode* group = representationGroup(*material, asEditInput);
        const int count = int(group->getNumChildren());
        // An index outside the group appends. With two children, -1 becomes 2 and child "2" is
        // created; this relies on the names being the gapless positions "0", "1", ...
        if (*writtenIndex < 0 || *writtenIndex >= count) {
            *writtenIndex = count;
            group->createChild(std::to_string(count), representationTypeKey, false);
        }
        // On a reused node this replaces the earlier tag, so "old1" vanishes from the file once an
        // item with index 1 is written.
        group->getChild(std::to_string(*writtenIndex))->writeStringData("Tag", widen(m_tag));
        setIndex(*writtenIndex);
        if (versionAfterWrite)
            setVersion(*versionAfterWrite);
        return true;
    }

private:
    static std::wstring widen(const std::string& text) { return { text.begin(), text.end() }; }
    std::string m_tag;
    WriteLog& m_log;
};

/// The tags of the group's children "0", "1", ...
std::vector<std::string> storedTags(const LumfBaseNode* group)
{
    std::vector<std::string> tags;
    // A null group gives an empty list. A gap in the numbering shows as "missing" and a node
    // without a tag as "?", so neither can pass for a written representation.
    for (std::uint64_t i = 0; group && i < group->getNumChildren(); ++i) {
        const LumfBaseNode* child = group->getChild(std::to_string(i));
        tags.push_back(child ? child->readStringData("Tag", "?") : "missing");
    }
    return tags;
}

using test::preferredIndex;

ov::SpectrumArray exampleSpectra()
{
    ov::SpectrumArray spectra;
    spectra.wavelengths.resize(4);
    spectra.wavelengths << 400.0f, 500.0f, 600.0f, 700.0f;
    // The comma initialiser needs the size set first and fills row by row: 0.1 to 0.4 is the first
    // spectrum, 0.9 to 0.6 the second.
    spectra.values.resize(2, 4);
    spectra.values << 0.1f, 0.2f, 0.3f, 0.4f, 0.9f, 0.8f, 0.7f, 0.6f;
    return spectra;
}

/// A material "Paint" with two stored representations tagged "old0" and
/// "old1", preferring 1, with example spectra.
class MaterialItemWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumfMaterialNode* material = test::addMaterial(fixture.file(), "Paint");
        ASSERT_TRUE(material);
        for (const char* tag : { "old0", "old1" }) {
            auto* node = test::addRepresentation(*material, representationTypeKey, {});
            ASSERT_TRUE(node);
            // The end pointer assumes tags of exactly four characters.
            node->writeStringData("Tag", std::wstring(tag, tag + 4));
        }
        // Not 0, so that a preference moved to the first entry can be told from one left alone.
        material->setIndexOfPreferredRepresentation(1);
        ASSERT_TRUE(writeSpectrumArrayToNode(
            *material->getExampleReflectanceSpectra(true), exampleSpectra()));
    }

    LumfMaterialNode& stored() { return *fixture.file().getMaterial("Paint"); }

    // The item owns the new representation; the returned pointer stays usable as long as the item
    // keeps it.
    TaggedRepresentation* add(const std::string& tag, int storedIndex)
    {
        return static_cast<TaggedRepresentation*>(
            item.addRepresentation(std::make_unique<TaggedRepresentation>(tag, storedIndex, log)));
    }

    bool write(bool asEditInput = false, bool* versionChanged = nullptr,
        std::shared_ptr<WrittenResourceMap> written = {})
    {
        return item.writeToFile(&fixture.file(), "Paint", 1, asEditInput, written, versionChanged);
    }

    test::ResourceTestFile fixture;
    // Declared before the item, whose representations hold a reference to it, so it is destroyed
    // after them.
    WriteLog log;
    LumfMaterialItem item { "ItemName" };
};

TEST_F(MaterialItemWriting, RefusesANullOrReadOnlyFile)
{
    add("a", -1);
    EXPECT_FALSE(item.writeToFile(nullptr, "Paint", 1, false, {}, nullptr));
    fixture.reopen(true);
    EXPECT_FALSE(item.writeToFile(&fixture.file(), "Other", 1, false, {}, nullptr));
    EXPECT_TRUE(log.tags.empty());
    EXPECT_EQ(fixture.file().getMaterial("Other"), nullptr);
}

// "second" overwrites node 0, "first" overwrites node 1 and "fresh" is appended as 2. Only then
// are the nodes moved to list order, which swaps 0 and 1 and updates the items' indices.
TEST_F(MaterialItemWriting, WritesInIndexOrderThenRenumbersToListOrder)
{
    TaggedRepresentation* first = add("first", 1);
    TaggedRepresentation* second = add("second", 0);
    TaggedRepresentation* fresh = add("fresh", -1);
    bool versionChanged = false;
    ASSERT_TRUE(write(false, &versionChanged));

    EXPECT_EQ(log.tags, (std::vector<std::string> { "second", "first", "fresh" }));
    EXPECT_EQ(first->getIndex(), 0);
    EXPECT_EQ(second->getIndex(), 1);
    EXPECT_EQ(fresh->getIndex(), 2);
    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "first", "second", "fresh" }));
    EXPECT_EQ(preferredIndex(stored()), 0);
    EXPECT_FALSE(versionChanged);
}

// "read" replaces "old1" at index 1 and then moves to 0, which pushes the untouched "old0" to 1.
TEST_F(MaterialItemWriting, StoredRepresentationsTheItemLacksAreKeptBehindItsOwn)
{
    // An item read from one representation of a material, written back.
    TaggedRepresentation* read = add("read", 1);
    ASSERT_TRUE(write());
    EXPECT_EQ(read->getIndex(), 0);
    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "read", "old0" }));
    EXPECT_EQ(preferredIndex(stored()), 0);
}

// The version drops from 1.2.0 to 1.0.0 during the write itself, so the order can be settled only
// after every representation is written. "second" then takes node 0 ahead of the list order, and
// the preference follows "first" to 1.
TEST_F(MaterialItemWriting, AVersionOneRepresentationInSecondPlaceIsStoredFirst)
{
    TaggedRepresentation* first = add("first", 0);
    TaggedRepresentation* second = add("second", 1);
    second->versionAfterWrite = LumfVersion { 1, 0, 0 };
    bool versionChanged = false;
    ASSERT_TRUE(write(false, &versionChanged));

    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "second", "first" }));
    EXPECT_EQ(first->getIndex(), 1);
    EXPECT_EQ(second->getIndex(), 0);
    EXPECT_EQ(preferredIndex(stored()), 1) << "the first list entry stays preferred";
    EXPECT_TRUE(versionChanged);
}

TEST_F(MaterialItemWriting, AFailedRepresentationLeavesTheOrderAndSpectra)
{
    add("first", 0);
    TaggedRepresentation* broken = add("broken", 1);
    add("last", -1);
    broken->failing = true;
    // After a successful write empty spectra would remove the stored ones; here the failure must
    // keep them.
    item.setExampleSpectra({});
    // Starts as true because no version changes here: a false afterwards would mean the write had
    // reset the caller's flag.
    bool versionChanged = true;
    EXPECT_FALSE(write(false, &versionChanged));

    EXPECT_EQ(log.tags.size(), 3u) << "every representation is tried";
    EXPECT_EQ(broken->getIndex(), -1);
    EXPECT_TRUE(versionChanged) << "never reset";
    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "first", "old1", "last" }));
    EXPECT_EQ(preferredIndex(stored()), 1);
    EXPECT_TRUE(getExampleReflectanceSpectra(stored()));
}

TEST_F(MaterialItemWriting, ExampleSpectraAreWrittenOrRemoved)
{
    add("only", 0);
    ov::SpectrumArray spectra = exampleSpectra();
    // Halved to differ from what SetUp stored, or the comparison would hold even if nothing were
    // written.
    spectra.values *= 0.5f;
    item.setExampleSpectra(spectra);
    ASSERT_TRUE(write());
    const ov::SpectrumArray read
        = readSpectrumArrayFromNode(getExampleReflectanceSpectra(stored()));
    EXPECT_EQ(read.values, spectra.values);
    EXPECT_EQ(read.wavelengths, spectra.wavelengths);

    item.setExampleSpectra({});
    ASSERT_TRUE(write());
    EXPECT_EQ(getExampleReflectanceSpectra(stored()), nullptr);
}

TEST_F(MaterialItemWriting, OneMapServesTheWholeWrite)
{
    add("a", -1);
    add("b", -1);
    ASSERT_TRUE(write());
    ASSERT_EQ(log.maps.size(), 2u);
    ASSERT_TRUE(log.maps[0]);
    EXPECT_EQ(log.maps[0], log.maps[1]);
    EXPECT_EQ(log.modes, (std::vector<int> { 1, 1 }));

    const auto given = std::make_shared<WrittenResourceMap>();
    // The second write adds two more log entries, so positions 2 and 3 are its calls.
    ASSERT_TRUE(write(false, nullptr, given));
    EXPECT_EQ(log.maps[2], given);
    EXPECT_EQ(log.maps[3], given);
}

TEST_F(MaterialItemWriting, EditInputGoesToTheEditInProgress)
{
    add("edited", -1);
    ASSERT_TRUE(write(true));
    EXPECT_EQ(
        storedTags(representationGroup(stored(), true)), (std::vector<std::string> { "edited" }));
    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "old0", "old1" }));
}

// An item with no representations leaves the stored ones in place but clears the preferred index,
// and its spectra are still written.
TEST_F(MaterialItemWriting, WithoutRepresentationsOnlyThePreferenceGoes)
{
    item.setExampleSpectra(exampleSpectra());
    ASSERT_TRUE(write());
    EXPECT_TRUE(log.tags.empty());
    EXPECT_EQ(preferredIndex(stored()), std::nullopt);
    EXPECT_EQ(storedTags(getRepresentationsNode(stored())),
        (std::vector<std::string> { "old0", "old1" }));
    EXPECT_TRUE(getExampleReflectanceSpectra(stored()));
}

// The name passed to the call decides, not the item's own name, and a new material prefers its
// first representation.
TEST_F(MaterialItemWriting, MakesTheMaterialUnderTheGivenName)
{
    add("a", -1);
    ASSERT_TRUE(item.writeToFile(&fixture.file(), "Fresh", 1, false, {}, nullptr));
    const LumfMaterialNode* fresh = fixture.file().getMaterial("Fresh");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fixture.file().getMaterial("ItemName"), nullptr);
    EXPECT_EQ(storedTags(getRepresentationsNode(*fresh)), (std::vector<std::string> { "a" }));
    EXPECT_EQ(preferredIndex(*fresh), 0);
}

TEST_F(MaterialItemWriting, UnreferencedResourcesOfTheMaterialAreRemoved)
{
    LumfResourceCollectionNode* resources = stored().getResourcesNodeCreating(true);
    ASSERT_TRUE(resources);
    ASSERT_TRUE(resources->createChild("orphan", LumfMipMapNode::staticTypeKey(), false));
    add("a", 0);
    ASSERT_TRUE(write());
    // The resource collection may itself be gone after the write, which is as good as the orphan
    // being gone.
    EXPECT_EQ(
        stored().getResourcesNode() ? stored().getResourcesNode()->getChild("orphan") : nullptr,
        nullptr);
}

} // namespace
} // namespace lumf::resource
