/*
 * Pins down the order, signals, selection and thumbnails of an EnvironmentList and its entries.
 * Sorted adds keep maps ordered by lower-cased name with the point light, shown as * in the
 * expected names, behind them. SignalRecorder turns the list's signals into short texts, so tests
 * can compare whole sequences, including signals that must not appear. The last tests work on
 * single entries, without a list.
 */
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include "EnvironmentTestTools.h"

#include <gtest/gtest.h>

#include <QPixmap>

using namespace EnvironmentTestTools;
using Vistrel::Viewer::ViewModel::Environments::compareNamesIgnoringCase;
using Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry;
using Events = std::vector<std::string>;

namespace {

/// The list's signals as short texts, in the order they arrive.
class SignalRecorder {
public:
    // Records from construction on. Tests fill the list first when the signals of filling are of
    // no interest.
    explicit SignalRecorder(EnvironmentList& list)
    {
        QObject::connect(&list, &EnvironmentList::environmentListAboutToBeChanged, &m_context,
            [this] { events.push_back("aboutToBeChanged"); });
        QObject::connect(&list, &EnvironmentList::environmentListChanged, &m_context,
            [this] { events.push_back("changed"); });
        QObject::connect(&list, &EnvironmentList::environmentsAboutToBeAdded, &m_context,
            [this](int first, int last) {
                events.push_back(
                    "aboutToBeAdded " + std::to_string(first) + " " + std::to_string(last));
            });
        QObject::connect(&list, &EnvironmentList::environmentsAdded, &m_context,
            [this] { events.push_back("added"); });
        QObject::connect(&list, &EnvironmentList::environmentCountChanged, &m_context,
            [this] { events.push_back("count"); });
        QObject::connect(&list, &EnvironmentList::selectedEnvironmentsChanged, &m_context,
            [this] { events.push_back("selection"); });
    }
    Events events;

private:
    // Receiver of the connections. As the later member it is destroyed before events, which cuts
    // the connections while the vector still exists.
    QObject m_context;
};

struct OrderCase {
    const char* title;
    // The light is then in the list before the maps, which have to be slipped in ahead of it.
    bool pointLightFirst;
    std::vector<std::wstring> added;
    std::vector<std::wstring> expected;
};

} // namespace

TEST(EnvironmentListTest, SortedAddsOrderByNameIgnoringCaseWithThePointLightLast)
{
    // In the third case lower-casing compares '[' (0x5B), '_' (0x5F) and 'b' (0x62) at the second
    // place, which gives A[, a_b, ab. In the fourth, sky10 precedes sky2 because '1' is less than
    // '2': digits are compared as characters, not as numbers.
    const OrderCase cases[] = {
        { "equal names go after the existing one", false, { L"b", L"B", L"a" },
            { L"a", L"b", L"B" } },
        { "point light appended first", true, { L"x", L"c" }, { L"c", L"x", L"*" } },
        // A fold to upper case would put '_' after the letters.
        { "lower-case fold", false, { L"ab", L"a_b", L"A[" }, { L"A[", L"a_b", L"ab" } },
        { "prefix before longer name", true, { L"sky2", L"Sky", L"sky10" },
            { L"Sky", L"sky10", L"sky2", L"*" } },
    };
    for (const OrderCase& orderCase : cases) {
        EnvironmentList list;
        if (orderCase.pointLightFirst)
            list.addEnvironment(pointLight());
        list.addEnvironments(environments(orderCase.added), true);
        EXPECT_EQ(namesOf(list), orderCase.expected) << orderCase.title;
    }
}

TEST(EnvironmentListTest, PointLightAddedSortedGoesAfterEveryMap)
{
    EnvironmentList list;
    list.addEnvironments(environments({ L"b", L"a" }), true);
    // The light comes before c within the batch, yet c must still end up ahead of it.
    auto batch = std::make_shared<std::vector<EnvironmentDescriptorPtr>>();
    batch->push_back(pointLight());
    batch->push_back(environment(L"c"));
    list.addEnvironments(batch, true);
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring> { L"a", L"b", L"c", L"*" }));

    EnvironmentList unsorted;
    unsorted.addEnvironments(environments({ L"b", L"a" }), false);
    EXPECT_EQ(namesOf(unsorted), (std::vector<std::wstring> { L"b", L"a" }));
    // Out of order, a sorted add goes after the last entry from the end
    // that is not greater, or first.
    unsorted.addEnvironments(environments({ L"ab", L"0", L"c" }), true);
    // From b, a: ab goes behind a, the last entry not greater than it; 0 finds none and goes
    // first; c goes behind ab.
    EXPECT_EQ(namesOf(unsorted), (std::vector<std::wstring> { L"0", L"b", L"a", L"ab", L"c" }));
    unsorted.clear();
    unsorted.addEnvironments(environments({ L"d", L"b", L"c" }), true);
    EXPECT_EQ(namesOf(unsorted), (std::vector<std::wstring> { L"b", L"c", L"d" }))
        << "ordered again after clear";
}

TEST(EnvironmentListTest, NameComparisonFoldsToLowerCase)
{
    EXPECT_EQ(compareNamesIgnoringCase(L"Sky", L"sKY"), 0);
    // '_' is less than 'b' but greater than 'B', so the sign tells which way the names were
    // folded.
    EXPECT_LT(compareNamesIgnoringCase(L"a_b", L"AB"), 0);
    EXPECT_LT(compareNamesIgnoringCase(L"sky", L"sky1"), 0);
    // Folding must cover letters outside ASCII too: the first two letters are then equal, and the
    // longer name is the greater.
    EXPECT_GT(compareNamesIgnoringCase(L"\u00e9t\u00e9", L"\u00c9T"), 0);
    EXPECT_EQ(compareNamesIgnoringCase(L"\u00c9T\u00c9", L"\u00e9t\u00e9"), 0);
}

TEST(EnvironmentListTest, EachInsertionIsAnnouncedAtItsPosition)
{
    EnvironmentList list;
    list.addEnvironment(pointLight());
    SignalRecorder recorder(list);
    list.addEnvironments(environments({ L"x", L"c" }), true);
    // The list's own relay to the count signal was connected first.
    EXPECT_EQ(recorder.events,
        (Events {
            "aboutToBeAdded 0 0", "count", "added", "aboutToBeAdded 0 0", "count", "added" }));

    recorder.events.clear();
    list.addEnvironments(environments({}), true);
    // An empty batch must be silent, since it has no valid range to announce.
    EXPECT_TRUE(recorder.events.empty());
}

TEST(EnvironmentListTest, ClearAnnouncesOnlyWhatItDrops)
{
    EnvironmentList list;
    SignalRecorder recorder(list);
    list.clear();
    EXPECT_TRUE(recorder.events.empty()) << "an empty list";

    list.addEnvironments(environments({ L"a", L"b" }), true);
    recorder.events.clear();
    list.clear();
    // No selection signal here, because nothing was selected.
    EXPECT_EQ(recorder.events, (Events { "aboutToBeChanged", "count", "changed" }));

    list.addEnvironments(environments({ L"a", L"b" }), true);
    list.setSelectedEnvironments({ 1 });
    recorder.events.clear();
    list.clear();
    // The selection is announced last, when listeners already find the list cleared.
    EXPECT_EQ(recorder.events, (Events { "aboutToBeChanged", "count", "changed", "selection" }));
    EXPECT_TRUE(list.getSelectedEnvironments().empty());
}

TEST(EnvironmentListTest, SelectionSkipsIndexesOutOfRangeAndIsAlwaysAnnounced)
{
    EnvironmentList list;
    list.addEnvironments(environments({ L"a", L"b" }), true);
    SignalRecorder recorder(list);
    // Indexes 5 and -1 are skipped one by one; they do not make the whole request fail.
    list.setSelectedEnvironments({ 5, -1, 0 });
    ASSERT_EQ(list.getSelectedEnvironments().size(), 1u);
    EXPECT_EQ(list.getSelectedEnvironments()[0], list.getEnvironment(0));
    EXPECT_EQ(recorder.events, (Events { "selection" }));

    list.setSelectedEnvironments({ 1, 0 });
    ASSERT_EQ(list.getSelectedEnvironments().size(), 2u);
    EXPECT_EQ(list.getSelectedEnvironments()[0], list.getEnvironment(1)) << "in selection order";
    recorder.events.clear();
    list.setSelectedEnvironments({ 1, 0 });
    EXPECT_EQ(recorder.events, (Events { "selection" })) << "also when nothing changed";
}

TEST(EnvironmentListTest, ThumbnailIsConvertedOnceAndThePointLightHasNone)
{
    EnvironmentListEntry light(pointLight());
    EXPECT_EQ(light.getThumbnail(), nullptr);
    // Asked twice, so that a repeated request for an absent picture is covered as well.
    EXPECT_EQ(light.getThumbnail(), nullptr);

    auto descriptor = environment(L"sky");
    EnvironmentListEntry entry(descriptor);
    // This null must not be remembered as the result, since a picture can arrive in the descriptor
    // later, as it does next.
    EXPECT_EQ(entry.getThumbnail(), nullptr) << "no picture yet";
    descriptor->thumbnail = gradient(32, 18);
    const std::shared_ptr<QPixmap> first = entry.getThumbnail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(32, 18));
    // The same pointer again shows that the pixmap was kept and not converted anew.
    EXPECT_EQ(entry.getThumbnail(), first);
    // Red is full and blue is 96 at the right end of the top row, so exchanged colour channels
    // would show.
    EXPECT_EQ(first->toImage().pixelColor(31, 0), QColor(255, 0, 96));
}

TEST(EnvironmentListTest, CopyHasItsOwnDescriptorAndSharesThePixmap)
{
    auto descriptor = environment(L"sky", "/maps/sky.exr");
    descriptor->thumbnail = gradient(4, 4);
    EnvironmentListEntry entry(descriptor);
    // Converted before the copy is made, so that there is a pixmap to share.
    const auto pixmap = entry.getThumbnail();
    const auto copy = EnvironmentListEntry::copyOf(entry);
    ASSERT_NE(copy->getDescriptor(), nullptr);
    EXPECT_NE(copy->getDescriptor(), descriptor);
    EXPECT_EQ(copy->getDescriptor()->path, descriptor->path);
    // Only the descriptor is duplicated; the picture inside it stays shared, which keeps copies
    // for dragging cheap.
    EXPECT_EQ(copy->getDescriptor()->thumbnail, descriptor->thumbnail);
    EXPECT_EQ(copy->getThumbnail(), pixmap);
    descriptor->name = L"renamed";
    EXPECT_EQ(copy->getDescriptor()->name, L"sky") << "later changes do not reach the copy";

    EnvironmentListEntry empty(nullptr);
    // An entry without descriptor can be copied too and gives another without one.
    EXPECT_EQ(EnvironmentListEntry::copyOf(empty)->getDescriptor(), nullptr);
}
