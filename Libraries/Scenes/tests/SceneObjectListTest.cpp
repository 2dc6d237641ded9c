/*
 * Exercises the scene object list by filling it, performing an operation and comparing the
 * signals, the row order and the selection that result. A SignalRecorder attached to the list
 * turns its signals into short texts in the order they arrive, and take() hands them over and
 * empties the record, so a bare take() discards the events of a preparing step. Several tests
 * place the selection before the recorder exists for the same reason. The removal tests connect
 * receivers of their own, because they need the list's contents at the moment of a signal. The
 * last tests cover a single entry: its cached thumbnail, its copy and its passage through a
 * QVariant.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/SceneObject.h>

#include "SceneObjectTestTools.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QVariant>

#include <functional>
#include <string>

using namespace SceneObjectTestTools;
using Libraries::Scenes::ObjectLists::entryFromVariant;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr;
using Events = std::vector<std::string>;

namespace {

/// A list of the named objects, added unsorted.
struct FilledList {
    // Sorting stays off so that row i holds names[i], which the tests rely on when they address
    // entries by row.
    explicit FilledList(const std::vector<std::wstring>& names)
    {
        list.addObjects(objects(names), false);
    }
    SceneObjectList list;

    // The row must exist. The result refers to the list's own storage, so a test that changes the
    // list afterwards copies the pointer first.
    const SceneObjectListEntryPtr& entry(int row) const
    {
        return list.getEntries()[static_cast<std::size_t>(row)];
    }
    // Gives the selected entries as plain pointers in selection order, so that a comparison checks
    // identity and order and not just equal names.
    std::vector<const SceneObjectListEntry*> selected() const
    {
        std::vector<const SceneObjectListEntry*> entries;
        for (const auto& selectedEntry : list.getSelectedEntries())
            entries.push_back(selectedEntry.get());
        return entries;
    }
};

} // namespace

// Adding several objects in one call announces each by itself, with equal first and last row. In
// the sorted case "b" goes to 0, "A" before it at 0, "a" before its equal "A" at 0, and "C" after
// all three at 3.
TEST(SceneObjectList, AddedObjectsAreAnnouncedOneByOneAtTheirPositions)
{
    const struct {
        const char* title;
        std::vector<std::wstring> names;
        bool sorted;
        // The row of each object at the moment it is added; later additions may push it further
        // down.
        std::vector<int> positions;
        std::vector<std::wstring> order;
    } cases[] = {
        // An equal name, ignoring case, goes before the one already there.
        { "sorted", { L"b", L"A", L"a", L"C" }, true, { 0, 0, 0, 3 }, { L"a", L"A", L"b", L"C" } },
        { "unsorted", { L"b", L"A", L"a", L"C" }, false, { 0, 1, 2, 3 },
            { L"b", L"A", L"a", L"C" } },
        // Letters fold to lower case, so "_" (between the cases) comes first.
        { "folded to lower case", { L"B", L"_", L"a" }, true, { 0, 0, 1 }, { L"_", L"a", L"B" } },
        // The classic C locale folds A to Z only: Ä and ä stay apart by code.
        { "only ASCII folded", { L"\u00e4a", L"\u00c4b" }, true, { 0, 0 },
            { L"\u00c4b", L"\u00e4a" } },
        { "prefix first", { L"ab", L"A" }, true, { 0, 0 }, { L"A", L"ab" } },
        { "nothing", {}, true, {}, {} },
    };
    for (const auto& c : cases) {
        // A fresh list for each case, because the expected positions count from an empty one.
        SceneObjectList list;
        SignalRecorder recorder(list);
        list.addObjects(objects(c.names), c.sorted);
        Events expected;
        // Three events per object, in this order: the announcement comes while the object is still
        // missing, the count follows, and the completion closes it. With no objects the
        // expectation stays empty, so even an empty call must be silent.
        for (const int position : c.positions) {
            expected.push_back(
                "aboutToBeAdded " + std::to_string(position) + " " + std::to_string(position));
            expected.push_back("count");
            expected.push_back("added");
        }
        EXPECT_EQ(recorder.take(), expected) << c.title;
        EXPECT_EQ(namesOf(list), c.order) << c.title;
    }
}

// "a" would sort before both entries, yet it lands at row 2, the old count: addObject does not
// look for a sorted place.
TEST(SceneObjectList, AppendedObjectsGoLastWhateverTheirNames)
{
    FilledList filled({ L"m", L"z" });
    SignalRecorder recorder(filled.list);
    filled.list.addObject(object(L"a"));
    EXPECT_EQ(recorder.take(), (Events { "aboutToBeAdded 2 2", "count", "added" }));
    EXPECT_EQ(namesOf(filled.list), (std::vector<std::wstring> { L"m", L"z", L"a" }));
}

// Unlike addObjects, an insertion announces its whole block with one range. The index is clamped
// to the list: with two entries, 10 becomes 2 and three objects take rows 2 to 4, while -5 becomes
// 0. An empty block returns no rows and emits nothing.
TEST(SceneObjectList, InsertedBlocksAreAnnouncedOnceAndReportTheirRows)
{
    const struct {
        int index;
        int count;
        Events events;
        // The rows the new objects occupy afterwards, as returned by insertObjects.
        std::vector<int> rows;
        std::vector<std::wstring> order;
    } cases[] = {
        { 10, 3, { "aboutToBeAdded 2 4", "count", "added" }, { 2, 3, 4 },
            { L"p", L"q", L"n0", L"n1", L"n2" } },
        { -5, 1, { "aboutToBeAdded 0 0", "count", "added" }, { 0 }, { L"n0", L"p", L"q" } },
        { 1, 2, { "aboutToBeAdded 1 2", "count", "added" }, { 1, 2 },
            { L"p", L"n0", L"n1", L"q" } },
        { 1, 0, {}, {}, { L"p", L"q" } },
    };
    for (const auto& c : cases) {
        FilledList filled({ L"p", L"q" });
        SignalRecorder recorder(filled.list);
        std::vector<std::wstring> names;
        // Names the block n0, n1 and so on, so that the final order also shows that the block
        // keeps its inner order.
        for (int i = 0; i < c.count; ++i)
            names.push_back(L"n" + std::to_wstring(i));
        EXPECT_EQ(filled.list.insertObjects(objects(names), c.index), c.rows) << c.index;
        EXPECT_EQ(recorder.take(), c.events) << c.index;
        EXPECT_EQ(namesOf(filled.list), c.order) << c.index;
    }
}

// Pins the order between the list's own signals and those of a Qt model on top of it. The count
// signal must come before the model's rowsInserted, rowsRemoved or modelReset, so that code
// reacting to the model already finds the new count announced.
TEST(SceneObjectList, TheCountChangesBeforeTheAdapterCompletesItsNotification)
{
    FilledList filled({ L"p", L"q" });
    // The adapter is built before the recorder because Qt calls receivers in the order of their
    // connection. That puts "rowsInserted" ahead of "added"; the other way round the recorder
    // would note "added" first.
    Libraries::Scenes::ObjectListViews::SceneObjectListAdapter adapter(&filled.list);
    SignalRecorder recorder(filled.list);
    recorder.recordRows(adapter);
    filled.list.insertObjects(objects({ L"a", L"b", L"c" }), 10);
    EXPECT_EQ(
        recorder.take(), (Events { "aboutToBeAdded 2 4", "count", "rowsInserted 2 4", "added" }));
    filled.list.setSelectedObjects({ 0 }, true);
    // Drops the selection event, which is not part of the removal under test.
    recorder.take();
    filled.list.removeSelectedObjects();
    EXPECT_EQ(recorder.take(),
        (Events { "aboutToBeRemoved 0 0", "count", "rowsRemoved 0 0", "removed" }));
    // Two entries of p, q, a, b, c were there at the start and one of the five is gone; the reset
    // takes the remaining four in one step, without a removal signal for each.
    filled.list.reset();
    EXPECT_EQ(recorder.take(), (Events { "aboutToBeChanged", "count", "modelReset", "changed" }));
}

// The two ways to empty a list differ in what they announce. clear is silent on an empty list and
// reports a dropped selection; reset announces the change even when there was nothing, and drops a
// selection without a selection event.
TEST(SceneObjectList, ClearAndResetAnnounceWhatTheyChange)
{
    const struct {
        const char* title;
        std::vector<std::wstring> names;
        std::vector<int> selection;
        bool reset;
        Events events;
    } cases[] = {
        { "clear of nothing", {}, {}, false, {} },
        { "reset of nothing", {}, {}, true, { "aboutToBeChanged", "count", "changed" } },
        { "clear of entries", { L"a" }, {}, false, { "aboutToBeChanged", "count", "changed" } },
        { "clear of a selection", { L"a", L"b" }, { 1 }, false,
            { "aboutToBeChanged", "count", "changed", "selection inScene" } },
        { "reset of a selection", { L"a", L"b" }, { 1 }, true,
            { "aboutToBeChanged", "count", "changed" } },
    };
    for (const auto& c : cases) {
        FilledList filled(c.names);
        // Selecting before the recorder is attached keeps this event out of the comparison. An
        // empty selection is set as well, which changes nothing for the cases without one.
        filled.list.setSelectedObjects(c.selection, false);
        SignalRecorder recorder(filled.list);
        if (c.reset)
            filled.list.reset();
        else
            filled.list.clear();
        EXPECT_EQ(recorder.take(), c.events) << c.title;
        // Both collections are checked, since a selection left behind would keep entries of the
        // old contents.
        EXPECT_TRUE(filled.list.getEntries().empty()) << c.title;
        EXPECT_TRUE(filled.list.getSelectedEntries().empty()) << c.title;
    }

    // Clearing only the selection follows clear's rule: no event without a selection. When there
    // is one, the event says "inScene" even though the selection was made with the list-only flag.
    FilledList filled({ L"a" });
    SignalRecorder recorder(filled.list);
    filled.list.clearSelection();
    EXPECT_TRUE(recorder.take().empty()) << "nothing was selected";
    filled.list.setSelectedObjects({ 0 }, false);
    recorder.take();
    filled.list.clearSelection();
    EXPECT_EQ(recorder.take(), (Events { "selection inScene" }));
}

// Rows outside the list are dropped while the rest keeps the order of the request, repeats
// included: of 3, -1, 0, 99 in a list of four, 3 and 0 remain. The selection event comes once in
// each case, even when no row is left.
TEST(SceneObjectList, SelectionsKeepValidRowsInTheirOrderAndAreAnnouncedOnce)
{
    const struct {
        std::vector<int> indexes;
        std::vector<int> selected;
    } cases[] = {
        { { 3, -1, 0, 99 }, { 3, 0 } },
        { { 1, 1 }, { 1, 1 } },
        { { 4 }, {} },
        { {}, {} },
    };
    for (const auto& c : cases) {
        FilledList filled({ L"a", L"b", L"c", L"d" });
        SignalRecorder recorder(filled.list);
        filled.list.setSelectedObjects(c.indexes, false);
        // Expected entries are looked up by row in the same list, so the comparison is by pointer.
        std::vector<const SceneObjectListEntry*> expected;
        for (const int row : c.selected)
            expected.push_back(filled.entry(row).get());
        EXPECT_EQ(filled.selected(), expected) << c.indexes.size();
        EXPECT_EQ(recorder.take(), (Events { "selection listOnly" }));
    }
}

// selectObjects takes the rows, whether to clear the previous selection, and whether the scene
// should follow. Without a view the list applies the request itself; with one it only emits the
// request and leaves its selection to the view's answer.
TEST(SceneObjectList, SelectionRequestsGoThroughTheViewOnceThereIsOne)
{
    FilledList filled({ L"a", L"b", L"c" });
    filled.list.setSelectedObjects({ 0, 2 }, true);
    SignalRecorder recorder(filled.list);
    // The flag asks to keep the previous selection, yet rows 0 and 2 give way to row 1: without a
    // view the list does not merge.
    filled.list.selectObjects({ 1 }, false, false);
    EXPECT_EQ(
        filled.selected(), (std::vector<const SceneObjectListEntry*> { filled.entry(1).get() }))
        << "without a view the selection is replaced";
    EXPECT_EQ(recorder.take(), (Events { "selection listOnly" }));

    EXPECT_FALSE(filled.list.hasView());
    // Only the mark is set and no view exists, so nobody answers the next request and the
    // selection must stay at row 1.
    filled.list.setHasView();
    filled.list.selectObjects({ 2, 0 }, true, true);
    // The request passes the rows on in the order given, 2 before 0, together with both flags.
    EXPECT_EQ(recorder.take(), (Events { "selectRequested 2 0 clear inScene" }));
    EXPECT_EQ(
        filled.selected(), (std::vector<const SceneObjectListEntry*> { filled.entry(1).get() }))
        << "the view answers the request";
}

// Entries go in selection order, not row order, and each removal has its own three events. The
// selection keeps naming the removed entries, so receivers can still ask which ones they were.
TEST(SceneObjectList, RemovingTheSelectionTakesOneEntryAtATimeAndKeepsTheSelection)
{
    FilledList filled({ L"a", L"b", L"c", L"d" });
    // Copies of the shared pointers, not references: they keep the entries alive and comparable
    // once the list has let go of them.
    const SceneObjectListEntryPtr third = filled.entry(2);
    const SceneObjectListEntryPtr first = filled.entry(0);
    filled.list.setSelectedObjects({ 2, 0 }, true);
    SignalRecorder recorder(filled.list);
    filled.list.removeSelectedObjects();
    EXPECT_EQ(recorder.take(),
        (Events { "aboutToBeRemoved 2 2", "count", "removed", "aboutToBeRemoved 0 0", "count",
            "removed" }));
    EXPECT_EQ(namesOf(filled.list), (std::vector<std::wstring> { L"b", L"d" }));
    // Still two entries and still in the order of the selection, third before first, with no
    // selection event among those recorded above.
    EXPECT_EQ(
        filled.list.getSelectedEntries(), (std::vector<SceneObjectListEntryPtr> { third, first }));

    // The selection still names two entries, but neither is found in the list, so nothing is
    // announced.
    filled.list.removeSelectedObjects();
    EXPECT_TRUE(recorder.take().empty()) << "the selected entries are gone already";
}

/// The names of the list as one text, such as "[abd]" for single letters.
std::string snapshot(const SceneObjectList& list)
{
    std::string text = "[";
    // Each wide character is narrowed on its own, which suits the ASCII names used here and would
    // garble others.
    for (const std::wstring& name : namesOf(list))
        text += std::string(name.begin(), name.end());
    return text + "]";
}

// Rows are worked out anew before each removal. With rows 1 and 3 of "abcde" selected, "b" leaves
// row 1, after which "d" has moved from 3 to 2 and is announced there. A receiver may also change
// the list between two removals, and the next row must follow that change.
TEST(SceneObjectList, AReceiverSeesTheListAsItStandsAtEachRemovalSignal)
{
    // What the receiver does to the list once the first entry is gone. An inserted "x" turns
    // "abde" into "xabde", so "d" is announced at row 3; a replaced list no longer holds "c", so
    // its removal is skipped without a signal.
    enum Reaction { None, InsertFirstAfterTheFirstRemoval, ReplaceAfterTheFirstRemoval };
    const struct {
        const char* title;
        std::vector<int> selection;
        Reaction reaction;
        Events events;
    } cases[] = {
        { "in row order", { 1, 3 }, None,
            { "aboutToBeRemoved 1 1 [abcde]", "removed [acde]", "aboutToBeRemoved 2 2 [acde]",
                "removed [ace]" } },
        { "back and forth", { 3, 1, 4 }, None,
            { "aboutToBeRemoved 3 3 [abcde]", "removed [abce]", "aboutToBeRemoved 1 1 [abce]",
                "removed [ace]", "aboutToBeRemoved 2 2 [ace]", "removed [ac]" } },
        { "a repeated row goes once", { 4, 4, 0 }, None,
            { "aboutToBeRemoved 4 4 [abcde]", "removed [abcd]", "aboutToBeRemoved 0 0 [abcd]",
                "removed [bcd]" } },
        { "rows shifted by a receiver", { 2, 3 }, InsertFirstAfterTheFirstRemoval,
            { "aboutToBeRemoved 2 2 [abcde]", "removed [abde]", "aboutToBeRemoved 3 3 [xabde]",
                "removed [xabe]" } },
        // The list gets shorter than the row of the last removal.
        { "entries replaced by a receiver", { 3, 2 }, ReplaceAfterTheFirstRemoval,
            { "aboutToBeRemoved 3 3 [abcde]", "removed [abce]" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FilledList filled({ L"a", L"b", L"c", L"d", L"e" });
        filled.list.setSelectedObjects(c.selection, false);
        Events events;
        // Declared after the list and the events, so it is destroyed first and takes the
        // connections with it before what the lambdas refer to goes away.
        QObject context;
        QObject::connect(&filled.list, &SceneObjectList::objectsAboutToBeRemoved, &context,
            [&](int first, int last) {
                // The snapshot is taken inside the signal, so it proves that the entry is still
                // present when its removal is announced.
                events.push_back("aboutToBeRemoved " + std::to_string(first) + " "
                    + std::to_string(last) + " " + snapshot(filled.list));
            });
        QObject::connect(&filled.list, &SceneObjectList::objectsRemoved, &context, [&] {
            events.push_back("removed " + snapshot(filled.list));
            // Two events exist only right after the first announcement and its completion, so the
            // reaction runs once and not after later removals.
            if (events.size() != 2)
                return;
            if (c.reaction == InsertFirstAfterTheFirstRemoval)
                filled.list.insertObjects(objects({ L"x" }), 0);
            else if (c.reaction == ReplaceAfterTheFirstRemoval) {
                // The reset and the new object emit signals of their own, but only the two removal
                // signals are connected, so they do not appear among the events.
                filled.list.reset();
                filled.list.addObject(object(L"y"));
            }
        });
        filled.list.removeSelectedObjects();
        EXPECT_EQ(events, c.events);
    }
}

// The outcome of a removal must not depend on who listens. Each selection is removed from a list
// without receivers and from lists with one receiver on a single signal, and the remaining names
// must agree.
TEST(SceneObjectList, AnUnwatchedRemovalLeavesWhatAWatchedOneLeaves)
{
    std::vector<std::wstring> names;
    // Twelve entries named "a" to "l", one letter each.
    for (int i = 0; i < 12; ++i)
        names.push_back(std::wstring(1, wchar_t(L'a' + i)));
    std::vector<int> everySecond;
    std::vector<int> backwards;
    // Gathers the even rows 0 to 10 in ascending order, and all rows from 11 down to 0.
    for (int row = 0; row < 12; ++row) {
        if (row % 2 == 0)
            everySecond.push_back(row);
        backwards.push_back(11 - row);
    }
    // Covers no selection, descending rows, alternating rows, the whole list from the end,
    // repeated rows out of order, and the last row alone.
    const std::vector<int> selections[]
        = { {}, { 2, 0 }, everySecond, backwards, { 5, 5, 1, 11, 1 }, { 11 } };
    // Receivers of each signal of a removal, one at a time.
    const std::function<void(SceneObjectList&, QObject&)> watchers[] = {
        [](SceneObjectList& list, QObject& context) {
            QObject::connect(
                &list, &SceneObjectList::objectsAboutToBeRemoved, &context, [](int, int) {});
        },
        [](SceneObjectList& list, QObject& context) {
            QObject::connect(&list, &SceneObjectList::objectsRemoved, &context, [] {});
        },
        [](SceneObjectList& list, QObject& context) {
            QObject::connect(&list, &SceneObjectList::objectCountChanged, &context, [] {});
        },
    };
    for (const auto& selection : selections) {
        SCOPED_TRACE(::testing::PrintToString(selection));
        FilledList unwatched(names);
        unwatched.list.setSelectedObjects(selection, false);
        // A copy, since the list's own selection is what it is compared with after the removal.
        const auto selected = unwatched.list.getSelectedEntries();
        unwatched.list.removeSelectedObjects();
        EXPECT_EQ(unwatched.list.getSelectedEntries(), selected) << "the selection stays";
        // A removal uses up its list, so each watcher gets a new one with the same names and
        // selection.
        for (const auto& watch : watchers) {
            FilledList watched(names);
            watched.list.setSelectedObjects(selection, false);
            // Ends the connection at the end of each round, before the watched list itself is
            // destroyed.
            QObject context;
            watch(watched.list, context);
            watched.list.removeSelectedObjects();
            EXPECT_EQ(namesOf(unwatched.list), namesOf(watched.list));
        }
        // A second removal finds nothing left to take.
        const auto left = namesOf(unwatched.list);
        unwatched.list.removeSelectedObjects();
        EXPECT_EQ(namesOf(unwatched.list), left);
    }
}

// An entry matches when it holds the very descriptor asked for or when both descriptors point to
// the same scene object. updateObject must find the same row as indexOf, and must stay silent
// where indexOf gives -1.
TEST(SceneObjectList, EntriesAreFoundByDescriptorOrByTheirSceneObject)
{
    const auto sceneObject = std::make_shared<MIRAVEL::mview::SceneObject>();
    const auto otherSceneObject = std::make_shared<MIRAVEL::mview::SceneObject>();
    auto plain = object(L"plain");
    auto placed = object(L"placed");
    // Rows 1 and 2 share one scene object, which makes the order of the search visible: asking for
    // the descriptor of row 2 stops at row 1.
    placed->sceneObject = sceneObject;
    auto placedAgain = object(L"placed again");
    placedAgain->sceneObject = sceneObject;
    SceneObjectList list;
    for (const auto& descriptor : { plain, placed, placedAgain })
        list.addObject(descriptor);

    // Neither of these two descriptors is added to the list, so they can match only through their
    // scene objects.
    auto sameObject = object(L"copy");
    sameObject->sceneObject = sceneObject;
    auto otherObject = object(L"other");
    otherObject->sceneObject = otherSceneObject;
    // The second "plain" has the name of row 0 but is another descriptor without a scene object.
    // It must not be found: names do not count, and two missing scene objects are not a match.
    const struct {
        const char* title;
        SceneObjectDescriptorPtr descriptor;
        int row;
    } cases[] = {
        { "the descriptor itself", plain, 0 },
        { "another descriptor of the scene object", sameObject, 1 },
        // Each entry is tried with both tests before the next one.
        { "the first entry of the scene object wins", placedAgain, 1 },
        { "another scene object", otherObject, -1 },
        { "no scene object, not listed", object(L"plain"), -1 },
        { "null", nullptr, -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneObjectList::indexOf(c.descriptor, list.getEntries()), c.row) << c.title;
        // A new recorder for each case, so its updated entries start out empty and one update
        // leaves exactly one.
        SignalRecorder recorder(list);
        list.updateObject(c.descriptor);
        const Events expected
            = c.row < 0 ? Events {} : Events { "updated " + std::to_string(c.row) };
        EXPECT_EQ(recorder.take(), expected) << c.title;
        if (c.row >= 0) {
            // Ends the test here if the size is wrong, since the next line reads the first
            // element.
            ASSERT_EQ(recorder.updatedEntries().size(), 1u);
            EXPECT_EQ(recorder.updatedEntries()[0], list.getEntries()[std::size_t(c.row)]);
        }
    }
}

// The pixmap is created from the descriptor's bitmap and then kept, so later calls return the same
// shared object. QPixmap needs a running QGuiApplication, which must exist before this test
// starts.
TEST(SceneObjectListEntry, TheThumbnailIsMadeOnceFromTheDescriptorsBitmap)
{
    auto withThumbnail = object(L"with");
    // Three pixels wide and two high, in red, green, blue, alpha order, as the pixel check below
    // confirms.
    withThumbnail->thumbnail = bitmap(3, 2, { 200, 10, 20, 255 });
    const SceneObjectListEntry entry(withThumbnail);
    const std::shared_ptr<QPixmap> pixmap = entry.getThumbnail();
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->size(), QSize(3, 2));
    // Column 2 of row 1 is the last pixel, so the whole bitmap has to arrive and not just its
    // start.
    EXPECT_EQ(pixmap->toImage().pixelColor(2, 1), QColor(200, 10, 20));
    EXPECT_EQ(entry.getThumbnail(), pixmap) << "kept after the first use";

    // A descriptor without a bitmap gives null rather than an empty pixmap, so callers have to
    // test for it.
    EXPECT_EQ(SceneObjectListEntry(object(L"without")).getThumbnail(), nullptr);

    // The copy gets a descriptor of its own, so changing one leaves the other alone, while the
    // pixmap already made is shared and not built again.
    const auto copy = SceneObjectListEntry::copyOf(entry);
    EXPECT_NE(copy->getDescriptor(), entry.getDescriptor());
    EXPECT_EQ(copy->getDescriptor()->name, L"with");
    EXPECT_EQ(copy->getThumbnail(), pixmap) << "copies share the pixmap";
}

// A variant is unpacked only when it holds an entry pointer. A number, a text equal to the entry's
// name and an invalid variant all give null instead of a converted value.
TEST(SceneObjectListEntry, VariantsGiveTheirEntryOrNull)
{
    // The variants below carry a plain pointer to this local, so it has to outlive them.
    SceneObjectListEntry entry(object(L"a"));
    EXPECT_EQ(entryFromVariant(QVariant::fromValue(&entry)), &entry);
    EXPECT_EQ(entryFromVariant(QVariant(42)), nullptr);
    EXPECT_EQ(entryFromVariant(QVariant(QStringLiteral("a"))), nullptr);
    EXPECT_EQ(entryFromVariant(QVariant()), nullptr);
    // QVariant turns a custom pointer into text only through a registered converter; without one
    // the result would be an empty string.
    EXPECT_EQ(QVariant::fromValue(&entry).toString(), QStringLiteral("a")) << "read as its name";
    // Qt looks the type up by this exact spelling, without namespaces, so the registration has to
    // use the same text.
    EXPECT_NE(QMetaType::type("SceneObjectListEntry*"), QMetaType::UnknownType);
}
