/*
 * Checks the Qt item model that presents a scene object list to views: its rows, drag data, drop
 * handling and tooltips. AdaptedList joins a list to its adapter and records the signals the
 * adapter sends. A drop runs from mime data through dropMimeData to one of three signals, while
 * the list itself must stay as it was. A separate test sends list changes through the adapter
 * under Qt's own model checker.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include "../../View/tests/ViewTestTools.h"
#include "SceneObjectTestTools.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QUrl>

#include <cmath>
#include <limits>
#include <optional>

using namespace SceneObjectTestTools;
using Libraries::Materials::MaterialListViews::MaterialListMimeData;
using Libraries::Scenes::ObjectLists::entryFromVariant;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::Scenes::ObjectListViews::SceneObjectListAdapter;
using Libraries::Scenes::ObjectListViews::SceneObjectListMimeData;

namespace {

/// A list of the named objects with its adapter, and what the adapter
/// reported of the last drop.
struct AdaptedList {
    explicit AdaptedList(const std::vector<std::wstring>& names)
    {
        list.addObjects(objects(names), false);
        // The lambdas capture this and write into the members below, so an AdaptedList has to stay
        // where it was built; a moved one would leave them writing to the old place.
        QObject::connect(&adapter, &SceneObjectListAdapter::objectsDropped,
            [this](
                const SceneObjectListMimeData*, int position, const SceneObjectListEntry* entry) {
                dropped = "objects " + std::to_string(position);
                target = entry;
            });
        QObject::connect(&adapter, &SceneObjectListAdapter::materialDropped,
            [this](const MaterialListMimeData*, const SceneObjectListEntry* entry) {
                dropped = "material";
                target = entry;
            });
        QObject::connect(&adapter, &SceneObjectListAdapter::filesDropped,
            [this](const QMimeData*, int position) {
                dropped = "files " + std::to_string(position);
                target = nullptr;
            });
    }
    // Declared before the adapter, which takes its address; members are destroyed in reverse
    // order, so the adapter goes before the list it refers to.
    SceneObjectList list;
    SceneObjectListAdapter adapter { &list };
    // Holds the kind of the last signal and its position, such as "objects 3", and stays empty
    // when no signal came.
    std::optional<std::string> dropped;
    // Not owned, only compared by address. Null stands both for no drop and for a drop without a
    // target, so it has to be read together with dropped.
    const SceneObjectListEntry* target = nullptr;

    // The row must be one the list has: the subscript does not check its range.
    const SceneObjectListEntry* entry(int row) const
    {
        return list.getEntries()[static_cast<std::size_t>(row)].get();
    }
};

// The format is set in either case. Without an entry the data announces scene objects but carries
// none, which dropMimeData has to refuse.
std::unique_ptr<QMimeData> draggedObjects(bool withEntry)
{
    auto data = std::make_unique<SceneObjectListMimeData>();
    data->setData(SceneObjectListMimeData::format(), QByteArray());
    if (withEntry)
        data->addEntry(std::make_shared<SceneObjectListEntry>(object(L"dragged")), 0);
    return data;
}

// Carries a URL and neither of the adapter's two own formats, so it can only be taken as files.
// The tests only report the drop, so chair.obj need not exist.
std::unique_ptr<QMimeData> draggedFile()
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({ QUrl::fromLocalFile(QStringLiteral("/objects/chair.obj")) });
    return data;
}

// Has a kind of content the adapter takes no part of, for the case where a drop is refused.
std::unique_ptr<QMimeData> draggedText()
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("chair"));
    return data;
}

// The tooltip is compared as a whole string, so the spaces, the colon and the line break in these
// templates must match the adapter's output exactly. The colon belongs to the template, so labels
// are passed without it.
const QString boldRow
    = QStringLiteral("<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                     "style='white-space:pre;'><b>%2</b></td></tr>\n");
const QString plainRow = QStringLiteral("<tr><td style='white-space:pre;'>%1:</td><td "
                                        "width='10'/><td style='white-space:pre;'>%2</td></tr>\n");

// An empty rows string would still give the surrounding table, so the frame is checked together
// with its rows.
QString table(const QString& rows)
{
    return QStringLiteral("<html>\n<table>\n") + rows + QStringLiteral("</table>\n</html>\n");
}

} // namespace

TEST(SceneObjectListAdapter, RowsAreTheEntriesInOneColumn)
{
    AdaptedList adapted({ L"a", L"b", L"c" });
    EXPECT_EQ(adapted.adapter.rowCount(), 3);
    EXPECT_EQ(adapted.adapter.columnCount(), 1);
    // With three rows the valid range is 0 to 2, so 3 is the first index past the end.
    EXPECT_FALSE(adapted.adapter.index(3).isValid());
    EXPECT_FALSE(adapted.adapter.index(-1).isValid());
    // The display role hands out the entry pointer itself and not a text, so the result must be
    // the very entry the list holds.
    EXPECT_EQ(entryFromVariant(adapted.adapter.data(adapted.adapter.index(1), Qt::DisplayRole)),
        adapted.entry(1));
    // The type is looked up by its name at run time, so the pointer must be registered with Qt
    // under exactly this spelling.
    EXPECT_EQ(adapted.adapter.data(adapted.adapter.index(1), Qt::DisplayRole).userType(),
        QMetaType::type("SceneObjectListEntry*"));
    // Qt asks a model for the children of valid indexes too. Returning the list's size here would
    // make views see a tree that repeats itself without end.
    EXPECT_EQ(adapted.adapter.rowCount(adapted.adapter.index(0)), 0) << "entries have no children";
    EXPECT_FALSE(adapted.adapter.data(adapted.adapter.index(1), Qt::EditRole).isValid());
    EXPECT_FALSE(adapted.adapter.data(QModelIndex(), Qt::DisplayRole).isValid());

    const Qt::ItemFlags item = adapted.adapter.flags(adapted.adapter.index(0));
    EXPECT_TRUE(item & Qt::ItemIsSelectable);
    EXPECT_TRUE(item & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(item & Qt::ItemIsDropEnabled);
    // The invalid index stands for the empty space around the rows: something can be dropped
    // there, but nothing can be dragged from it. The mask leaves the other flags out of the
    // comparison.
    const Qt::ItemFlags empty = adapted.adapter.flags(QModelIndex());
    EXPECT_EQ(empty & (Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled), Qt::ItemIsDropEnabled);

    EXPECT_EQ(adapted.adapter.mimeTypes(),
        (QStringList {
            QStringLiteral("application/x-qt-windows-mime;value=\"SceneObjectListEntryPtr\""),
            QStringLiteral("application/x-qt-windows-mime;value=\"MaterialListEntryPtr\"") }));
    EXPECT_EQ(adapted.adapter.supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(adapted.adapter.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

TEST(SceneObjectListAdapter, TheModelStaysConsistentThroughEveryChangeOfTheList)
{
    SceneObjectList list;
    SceneObjectListAdapter adapter(&list);
    // The tester follows the model's signals and compares them with its row counts. In Fatal mode
    // the first mismatch aborts the program, so the bare calls below are checks in themselves; it
    // must exist before the first change.
    QAbstractItemModelTester tester(
        &adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.addObjects(objects({ L"b", L"A", L"a", L"C" }), true);
    list.addObject(object(L"z"));
    list.insertObjects(objects({ L"x", L"y" }), 2);
    // Inserting nothing must not announce an insertion, whose last row would lie before its first.
    list.insertObjects(objects({}), 1);
    // The list now has 4 + 1 + 2 = 7 entries, so 6 is its last row. The rows are unsorted and not
    // adjacent, so they cannot be removed as one block; four entries remain.
    list.setSelectedObjects({ 6, 0, 3 }, true);
    list.removeSelectedObjects();
    list.updateObject(list.getEntries()[1]->getDescriptor());
    EXPECT_EQ(adapter.rowCount(), 4);
    list.clear();
    // Called on a list that has just been cleared; the object added next must then be the only
    // row.
    list.reset();
    list.addObject(object(L"after"));
    EXPECT_EQ(adapter.rowCount(), 1);
}

TEST(SceneObjectListAdapter, DropsAreReportedWithTheirPositionAndTarget)
{
    // Qt passes row and column -1 for a drop right on the parent, or on empty space when the
    // parent is invalid. A drop between rows gives the row it would go before.
    const struct {
        const char* title;
        // A plain function pointer, so the lambdas in the table may not capture anything; each
        // case gets fresh data from it.
        std::unique_ptr<QMimeData> (*data)();
        Qt::DropAction action;
        int row;
        int column;
        // -1 means an invalid parent, which is a drop outside the entries.
        int parentRow;
        bool result;
        // Positions are kept within 0 to 3 for the three rows: 7 becomes 3 and -4 becomes 0. Empty
        // space appends at 3, and a drop on row 1 reports 1. An empty value means that no signal
        // may be sent.
        std::optional<std::string> dropped;
        // An object drop targets the entry at its position, so position 3 has none. For "files 1"
        // it is -1 as well, because that signal carries no entry.
        int targetRow;
    } cases[] = {
        { "empty space", [] { return draggedObjects(true); }, Qt::CopyAction, -1, -1, -1, true,
            "objects 3", -1 },
        { "beyond the end", [] { return draggedObjects(true); }, Qt::MoveAction, 7, 0, -1, true,
            "objects 3", -1 },
        { "on an object", [] { return draggedObjects(true); }, Qt::CopyAction, -1, -1, 1, true,
            "objects 1", 1 },
        { "between objects", [] { return draggedObjects(true); }, Qt::CopyAction, 0, 0, -1, true,
            "objects 0", 0 },
        { "before the start", [] { return draggedObjects(true); }, Qt::CopyAction, -4, 0, -1, true,
            "objects 0", 0 },
        { "a material on an object", draggedMaterial, Qt::CopyAction, -1, -1, 2, true, "material",
            2 },
        { "a material on empty space", draggedMaterial, Qt::CopyAction, -1, -1, -1, true,
            "material", -1 },
        { "files", draggedFile, Qt::CopyAction, 1, 0, -1, true, "files 1", -1 },
        { "no object entries", [] { return draggedObjects(false); }, Qt::CopyAction, 1, 0, -1,
            false, std::nullopt, -1 },
        { "plain text", draggedText, Qt::CopyAction, 1, 0, -1, false, std::nullopt, -1 },
        { "the ignore action", [] { return draggedObjects(true); }, Qt::IgnoreAction, 1, 0, -1,
            false, std::nullopt, -1 },
        { "a second column", [] { return draggedObjects(true); }, Qt::CopyAction, 1, 1, -1, false,
            std::nullopt, -1 },
    };
    for (const auto& c : cases) {
        // A new list for each case, so no recorded signal is carried over from the case before.
        AdaptedList adapted({ L"a", L"b", L"c" });
        const std::unique_ptr<QMimeData> data = c.data();
        const QModelIndex parent
            = c.parentRow < 0 ? QModelIndex() : adapted.adapter.index(c.parentRow);
        EXPECT_EQ(
            adapted.adapter.dropMimeData(data.get(), c.action, c.row, c.column, parent), c.result)
            << c.title;
        EXPECT_EQ(adapted.dropped, c.dropped) << c.title;
        EXPECT_EQ(adapted.target, c.targetRow < 0 ? nullptr : adapted.entry(c.targetRow))
            << c.title;
        EXPECT_EQ(namesOf(adapted.list), (std::vector<std::wstring> { L"a", L"b", L"c" }))
            << c.title << ": the adapter never changes the list";
    }
    AdaptedList adapted({ L"a" });
    EXPECT_FALSE(adapted.adapter.dropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));
}

TEST(SceneObjectListAdapter, DraggedRowsTravelAsCopiesInDragOrder)
{
    AdaptedList adapted({ L"o0", L"o1", L"o2" });
    // The entry gives out its descriptor as const, hence the cast. The thumbnail has to be there
    // before getThumbnail is called below, as that call supplies the pixmap the copy is compared
    // with.
    const_cast<SceneObjectDescriptor&>(*adapted.entry(2)->getDescriptor()).thumbnail
        = bitmap(2, 2, { 1, 2, 3, 255 });
    const std::shared_ptr<QPixmap> pixmap = adapted.entry(2)->getThumbnail();
    // Without indexes there is no data object at all, unlike the outdated index further down,
    // which gives an empty one.
    EXPECT_EQ(adapted.adapter.mimeData({}), nullptr);

    // The caller owns what mimeData returns. Row 2 is passed before row 0, and both the rows and
    // the entries must keep that order.
    std::unique_ptr<QMimeData> data(
        adapted.adapter.mimeData({ adapted.adapter.index(2), adapted.adapter.index(0) }));
    const auto* carried = dynamic_cast<const SceneObjectListMimeData*>(data.get());
    ASSERT_NE(carried, nullptr);
    EXPECT_TRUE(carried->hasFormat(SceneObjectListMimeData::format()));
    EXPECT_TRUE(carried->hasEntries());
    EXPECT_EQ(carried->getSourceAdapter(), &adapted.adapter);
    EXPECT_EQ(carried->getRows(), (std::vector<int> { 2, 0 }));
    ASSERT_EQ(carried->getEntries().size(), 2u);
    // Entry and descriptor must be new objects, while the pixmap checked below is the same
    // instance as in the list.
    EXPECT_NE(carried->getEntries()[0].get(), adapted.entry(2));
    EXPECT_NE(carried->getEntries()[0]->getDescriptor(), adapted.entry(2)->getDescriptor());
    EXPECT_EQ(carried->getEntries()[0]->getThumbnail(), pixmap) << "the pixmap is shared";

    // Empties the list while the drag data lives on; the names can still be read because the data
    // owns its copies.
    adapted.list.reset();
    EXPECT_EQ(carried->getEntries()[0]->getDescriptor()->name, L"o2");
    EXPECT_EQ(carried->getEntries()[1]->getDescriptor()->name, L"o0");

    // An index the list has left behind: data, but no entries.
    AdaptedList other({ L"x", L"y" });
    // A QModelIndex is a plain value that does not follow the model, so it still says row 1 after
    // the reset and the adapter has to check it against the current rows.
    const QModelIndex stale = other.adapter.index(1);
    other.list.reset();
    std::unique_ptr<QMimeData> empty(other.adapter.mimeData({ stale }));
    const auto* nothing = dynamic_cast<const SceneObjectListMimeData*>(empty.get());
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->getEntries().empty());
    EXPECT_FALSE(nothing->hasEntries());

    // The counterpart of draggedObjects(false): here there is an entry but no format, and
    // hasEntries needs both.
    SceneObjectListMimeData withoutFormat;
    withoutFormat.addEntry(std::make_shared<SceneObjectListEntry>(object(L"x")), 0);
    EXPECT_FALSE(withoutFormat.hasEntries());
}

TEST(SceneObjectListAdapter, TooltipsNameTheObjectItsFileAndItsSizeInCentimetres)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Sizes are divided by ten and shown with one decimal, so 1234 gives 123.4. The size row is
    // left out only if all three values are zero: 0.25 still brings a row although it prints as
    // 0.0, and so does NaN. An empty path drops the File and Folder rows. Angle brackets are
    // escaped, but an ampersand stays as it is.
    const struct {
        const char* title;
        std::wstring name;
        const char* path;
        std::array<double, 3> size;
        QString rows;
    } cases[] = {
        { "markup in the name", L"a<b>c", "", { 0, 0, 0 },
            boldRow.arg(QStringLiteral("Name"), QStringLiteral("a&lt;b&gt;c")) },
        { "ampersands stay", L"R&D", "", { 0, 0, 0 },
            boldRow.arg(QStringLiteral("Name"), QStringLiteral("R&D")) },
        { "a size", L"box", "", { 1234, 10, 0 },
            boldRow.arg(QStringLiteral("Name"), QStringLiteral("box"))
                + plainRow.arg(QStringLiteral("Size"), QStringLiteral("123.4 x 1.0 x 0.0 cm")) },
        { "a file", L"chair", "/objects/chairs/chair.obj", { 0, 0, 0.25 },
            boldRow.arg(QStringLiteral("Name"), QStringLiteral("chair"))
                + plainRow.arg(QStringLiteral("File"), QStringLiteral("chair.obj"))
                + plainRow.arg(QStringLiteral("Folder"), QStringLiteral("/objects/chairs"))
                + plainRow.arg(QStringLiteral("Size"), QStringLiteral("0.0 x 0.0 x 0.0 cm")) },
        { "an unknown size", L"odd", "", { nan, 0, 0 },
            boldRow.arg(QStringLiteral("Name"), QStringLiteral("odd"))
                + plainRow.arg(QStringLiteral("Size"), QStringLiteral("nan x 0.0 x 0.0 cm")) },
    };
    for (const auto& c : cases) {
        AdaptedList adapted({});
        auto descriptor = object(c.name);
        descriptor->filePath = c.path;
        descriptor->size = c.size;
        adapted.list.addObject(descriptor);
        EXPECT_EQ(adapted.adapter.data(adapted.adapter.index(0), Qt::ToolTipRole).toString(),
            table(c.rows))
            << c.title;
    }

    // Created before the tooltip is built so that it can see the lookups; the returned text is
    // ignored here.
    ViewTestTools::RecordingTranslator translator;
    SceneObjectListAdapter::toolTipText(*object(L"x"));
    // Translations are found by context as well as by text, so a change of the class's name or
    // namespace would lose them without any compile error.
    const QString context
        = QStringLiteral("Libraries::Scenes::ObjectListViews::SceneObjectListAdapter");
    for (const char* text : { "Name", "%1 x %2 x %3 cm" })
        EXPECT_TRUE(translator.saw(context, QString::fromLatin1(text))) << text;
}
