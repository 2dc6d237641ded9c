/*
 * Pins down the order of rows and the exact sequence of signals a material list produces when
 * entries are added, updated, selected, removed or cleared. Small factories build descriptors
 * whose origins follow from their names, and a journal connected to the list turns each signal
 * into a string. A test changes the list, then compares take() with the expected events; since
 * take() also empties the journal, calling it without a check discards the events of a setup step.
 */
#include <Libraries/Materials/MaterialLists/MaterialList.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::MaterialLists;

namespace {

// The path is built by narrowing the name character by character, so names must stay plain ASCII.
MaterialDescriptorPtr folder(const std::wstring& name)
{
    auto descriptor = std::make_shared<FileSystemFolderDescriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(
        std::make_shared<FolderOrigin>("/f/" + std::string(name.begin(), name.end())));
    return descriptor;
}

// The name decides the file, so "a" gives "/m/a.lumf". Two calls with the same name return
// separate objects that describe an equal material, which the unique add and the removals below
// rely on.
MaterialDescriptorPtr singleInOwnFile(const std::wstring& name)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>(
        "/m/" + std::string(name.begin(), name.end()) + ".lumf", "m"));
    return descriptor;
}

MaterialDescriptorPtr catalog(const std::wstring& name)
{
    auto descriptor = std::make_shared<MaterialCatalogDescriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::make_shared<LumfCatalogFileOrigin>("/c.lumf"));
    return descriptor;
}

MaterialDescriptorListPtr listOf(std::vector<MaterialDescriptorPtr> descriptors)
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(descriptors));
}

/// Every signal of a list, in the order emitted, with its row arguments.
class SignalJournal {
public:
    // The lambdas capture this and the connections have no context object that would end them, so
    // the list must not emit once the journal is gone.
    explicit SignalJournal(MaterialList& list)
    {
        QObject::connect(&list, &MaterialList::materialListAboutToBeChanged,
            [this] { add("aboutToBeChanged"); });
        QObject::connect(&list, &MaterialList::materialListChanged, [this] { add("changed"); });
        QObject::connect(&list, &MaterialList::materialUpdated,
            [this](MaterialListEntryPtr, int i) { add("updated " + std::to_string(i)); });
        QObject::connect(&list, &MaterialList::materialsAboutToBeAdded, [this](int a, int b) {
            add("aboutToBeAdded " + std::to_string(a) + " " + std::to_string(b));
        });
        QObject::connect(&list, &MaterialList::materialsAdded, [this] { add("added"); });
        QObject::connect(
            &list, &MaterialList::materialsAboutToBeMoved, [this](int a, int b, int d) {
                add("aboutToBeMoved " + std::to_string(a) + " " + std::to_string(b) + " "
                    + std::to_string(d));
            });
        QObject::connect(&list, &MaterialList::materialsMoved, [this] { add("moved"); });
        QObject::connect(&list, &MaterialList::materialsAboutToBeRemoved, [this](int a, int b) {
            add("aboutToBeRemoved " + std::to_string(a) + " " + std::to_string(b));
        });
        QObject::connect(&list, &MaterialList::materialsRemoved, [this] { add("removed"); });
        QObject::connect(&list, &MaterialList::materialCountChanged, [this] { add("count"); });
        QObject::connect(&list, &MaterialList::sortOrderChanged, [this] { add("sortOrder"); });
        QObject::connect(
            &list, &MaterialList::selectedMaterialsChanged, [this] { add("selection"); });
    }

    /// What was recorded since the last call.
    std::vector<std::string> take() { return std::exchange(m_events, {}); }

private:
    void add(const std::string& event) { m_events.push_back(event); }
    std::vector<std::string> m_events;
};

std::vector<std::wstring> namesOf(const MaterialList& list)
{
    std::vector<std::wstring> names;
    // An entry without a descriptor shows up as "-", so the positions still match the rows.
    for (const auto& entry : list.getMaterials())
        names.push_back(entry->getDescriptor() ? entry->getDescriptor()->getName() : L"-");
    return names;
}

using Events = std::vector<std::string>;

// The list's own connections come first: a later listener hears the count
// change of an add, removal or reset before the signal that caused it.

} // namespace

TEST(MaterialList, SortedAddsPutKindsFirstThenNamesIgnoringCase)
{
    MaterialList list;
    list.addMaterials(
        listOf({ folder(L"Z"), singleInOwnFile(L"a"), singleInOwnFile(L"c") }), true, false);
    SignalJournal journal(list);
    // Folders sort before catalogs and catalogs before single materials; names count only within a
    // kind. From Z, a, c the "B" goes to row 2, between a and c; the catalog "k" to row 1, right
    // after the folder Z; and the folder "A" to row 0.
    const struct {
        MaterialDescriptorPtr descriptor;
        int position;
    } adds[] = { { singleInOwnFile(L"B"), 2 }, { catalog(L"k"), 1 }, { folder(L"A"), 0 } };
    for (const auto& add : adds) {
        list.addMaterial(add.descriptor, true, false);
        const std::string p = std::to_string(add.position);
        EXPECT_EQ(journal.take(), (Events { "aboutToBeAdded " + p + " " + p, "count", "added" }));
        EXPECT_EQ(list.getMaterials()[static_cast<std::size_t>(add.position)]->getDescriptor(),
            add.descriptor);
    }
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring> { L"A", L"Z", L"k", L"a", L"B", L"c" }));

    // Equal names keep their order of arrival, in the sorted search too.
    const auto later = singleInOwnFile(L"C");
    list.addMaterial(later, true, false);
    EXPECT_EQ(list.getMaterials().back()->getDescriptor(), later);
    // A unique add of an equal descriptor does nothing at all.
    journal.take();
    list.addMaterial(singleInOwnFile(L"a"), true, true);
    EXPECT_TRUE(journal.take().empty());
    EXPECT_EQ(list.getMaterialCount(), 7);

    // After an unsorted add the position is found by the full backward search.
    list.addMaterial(folder(L"0"), false, false);
    // The rows are now A, Z, k, a, B, c, C and the folder "0" at row 7. Searching from the back,
    // "b2" meets that folder first, which sorts before a single material, and so lands at row 8
    // instead of next to "B".
    list.addMaterial(singleInOwnFile(L"b2"), true, false);
    EXPECT_EQ(list.getMaterials()[8]->getDescriptor()->getName(), L"b2");
}

TEST(MaterialList, UpdatesMoveReplaceOrRemoveEntriesAndCarryTheSelection)
{
    MaterialList list;
    const auto a = singleInOwnFile(L"a");
    const auto b = singleInOwnFile(L"b");
    const auto c = singleInOwnFile(L"c");
    list.addMaterials(listOf({ a, b, c }), true, false);
    list.setSelectedMaterials({ 0, 2 });
    SignalJournal journal(list);

    // "a" renamed to "z" sorts to the end.
    auto renamed = std::dynamic_pointer_cast<SingleMaterialDescriptor>(a->clone());
    renamed->setName(L"z");
    list.updateMaterials(listOf({ a }), listOf({ renamed }), true);
    // The destination 3 is counted with the moving row still in place, as Qt's row moves do: row 0
    // goes in front of index 3 and ends up as row 2. The selection signal appears because "a" was
    // selected.
    EXPECT_EQ(
        journal.take(), (Events { "aboutToBeMoved 0 0 3", "moved", "selection", "sortOrder" }));
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring> { L"b", L"c", L"z" }));
    EXPECT_EQ(list.getSelectedMaterials()[0]->getDescriptor(), renamed);

    // A new entry that sorts into its own place is replaced there.
    auto same = b->clone();
    list.updateMaterials(listOf({ b }), listOf({ same }), true);
    // "b" was not selected, so no selection signal comes with the replacement.
    EXPECT_EQ(journal.take(), (Events { "updated 0", "sortOrder" }));

    // A null new descriptor removes the entry but leaves the selection.
    list.updateMaterials(listOf({ c }), listOf({ nullptr }), true);
    EXPECT_EQ(journal.take(), (Events { "aboutToBeRemoved 1 1", "count", "removed" }));
    EXPECT_EQ(list.getSelectedMaterials().size(), 2u);

    // Lists of different length, or a missing list, cannot be paired up by index; the update is
    // dropped without a signal.
    list.updateMaterials(listOf({ b }), listOf({}), true);
    list.updateMaterials(nullptr, listOf({ b }), true);
    EXPECT_TRUE(journal.take().empty());
}

TEST(MaterialList, SelectionClearingAndRemoval)
{
    MaterialList list;
    SignalJournal journal(list);
    list.clear();
    EXPECT_TRUE(journal.take().empty());
    list.addMaterials(listOf({ singleInOwnFile(L"x"), singleInOwnFile(L"y") }), false, false);
    journal.take();
    // With two rows, -1 and 2 are out of range and skipped, while the repeated 0 is kept, so the
    // selection holds the first entry twice.
    list.setSelectedMaterials({ -1, 0, 0, 2 });
    EXPECT_EQ(journal.take(), (Events { "selection" }));
    ASSERT_EQ(list.getSelectedMaterials().size(), 2u);
    EXPECT_EQ(list.getSelectedMaterials()[0], list.getMaterials()[0]);
    EXPECT_EQ(list.getSelectedMaterials()[1], list.getMaterials()[0]);

    // Removal looks for equal descriptors, not the same objects. "y" is found at row 1, and "none"
    // matches nothing and is passed over.
    list.removeMaterials(listOf({ singleInOwnFile(L"y"), singleInOwnFile(L"none") }));
    EXPECT_EQ(journal.take(), (Events { "aboutToBeRemoved 1 1", "count", "removed" }));
    list.clear();
    EXPECT_EQ(journal.take(), (Events { "aboutToBeChanged", "count", "changed", "selection" }));

    list.setSelectedMaterials({});
    journal.take();
    list.addMaterial(singleInOwnFile(L"x"), false, false);
    list.setSelectedMaterials({ 0 });
    list.removeMaterials(listOf({ singleInOwnFile(L"x") }));
    journal.take();
    list.clear();
    // Removing "x" left it in the selection. The list has no rows to reset any more, but clear()
    // still has that selection to drop, so only its signal is sent; with both empty, as at the
    // start, it stays silent.
    EXPECT_EQ(journal.take(), (Events { "selection" }));

    QSignalSpy requests(&list, &MaterialList::selectMaterialsRequested);
    // The request is only passed on: the list is empty here, yet rows 3 and 1 arrive unchecked and
    // in the order given.
    list.requestMaterialSelection({ 3, 1 }, true);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].value<std::vector<int>>(), (std::vector<int> { 3, 1 }));
    EXPECT_TRUE(requests[0][1].toBool());
}
