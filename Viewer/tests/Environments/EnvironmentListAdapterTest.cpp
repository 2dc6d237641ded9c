/*
 * Tests the Qt item model that presents an EnvironmentList to views. Changes are made on the list
 * and observed through the model's standard signals, whereas drops reach the model and come out as
 * signals that leave the list alone. Each test that needs rows starts from AdaptedList and relies
 * on its fixed order. Tooltips and drag data are checked by their content, including names that
 * contain markup or placeholders.
 */
#include <Viewer/View/Environments/EnvironmentListAdapter.h>
#include <Viewer/View/Environments/EnvironmentListMimeData.h>

#include "EnvironmentTestTools.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QUrl>

#include <memory>

using namespace EnvironmentTestTools;
using Vistrel::Viewer::View::Environments::EnvironmentListAdapter;
using Vistrel::Viewer::View::Environments::EnvironmentListMimeData;
using Vistrel::Viewer::ViewModel::Environments::entryFromVariant;
using Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry;

namespace {

/// A list of maps a, b, c (under /maps) and the point light, with its
/// adapter.
struct AdaptedList {
    AdaptedList()
    {
        // The adapter already exists when this body runs, so it learns of the four entries through
        // the list's signals. The sorted add puts the maps ahead of the point light added first:
        // a, b and c are rows 0 to 2, the light is row 3.
        auto maps = std::make_shared<std::vector<EnvironmentDescriptorPtr>>();
        for (const wchar_t* name : { L"a", L"b", L"c" })
            maps->push_back(
                environment(name, std::filesystem::path("/maps") / (name + std::wstring(L".exr"))));
        list.addEnvironment(pointLight());
        list.addEnvironments(maps, true);
    }
    EnvironmentList list;
    // Declared after the list it points to, so it is created later and destroyed earlier.
    EnvironmentListAdapter adapter { &list };
};

/// The text a tooltip shows, white space collapsed.
QString plainText(const QString& html)
{
    // Parsing the HTML resolves entities and removes real tags, so markup that was not escaped
    // would be missing from the result.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

} // namespace

TEST(EnvironmentListAdapterTest, RowsMirrorTheListThroughItsSignals)
{
    AdaptedList shown;
    std::vector<std::pair<int, int>> inserted;
    int resets = 0;
    QObject::connect(&shown.adapter, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    QObject::connect(&shown.adapter, &QAbstractItemModel::modelReset, [&] { ++resets; });

    EXPECT_EQ(shown.adapter.rowCount(), 4);
    EXPECT_EQ(shown.adapter.columnCount(), 1);
    shown.list.addEnvironments(environments({ L"B2" }), true);
    // Ignoring case, B2 sorts after b and before c, so the single new row is 2.
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>> { { 2, 2 } }));
    EXPECT_EQ(shown.adapter.rowCount(), 5);
    // The display role carries a pointer to the list's own entry, not a text.
    EXPECT_EQ(entryFromVariant(shown.adapter.data(shown.adapter.index(2), Qt::DisplayRole)),
        shown.list.getEnvironment(2).get());
    // With five rows, 5 is the first index past the end.
    EXPECT_FALSE(shown.adapter.index(5).isValid());
    EXPECT_FALSE(shown.adapter.data(shown.adapter.index(1), Qt::DecorationRole).isValid());

    shown.list.clear();
    // Clearing arrives as one model reset, so views drop all their indexes at once.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shown.adapter.rowCount(), 0);
}

TEST(EnvironmentListAdapterTest, ToolTipHasNameInBoldAndFileAndFolderOfMaps)
{
    const QString light = EnvironmentListAdapter::createToolTip(*pointLight());
    // The text is compared whole, which also proves that the point light gets no file or folder
    // row.
    EXPECT_EQ(light,
        "<html>\n<table>\n<tr><td style='white-space:pre;'>Name:</td><td width='10'/><td "
        "style='white-space:pre;'><b>Point Light</b></td></tr>\n</table>\n</html>\n");

    const QString map
        = EnvironmentListAdapter::createToolTip(*environment(L"sky", "/data/Environments/sky.exr"));
    EXPECT_TRUE(map.contains("<b>sky</b>")) << map.toStdString();
    EXPECT_EQ(plainText(map), "Name: sky File: sky.exr Folder: /data/Environments")
        << plainText(map).toStdString();
}

TEST(EnvironmentListAdapterTest, ToolTipShowsMarkupInNamesLiterally)
{
    // Name, file and folder each contain characters that HTML would interpret, so each of the
    // three has to be escaped.
    const auto descriptor = environment(L"a<b>c", "/maps/R&D <new>/a<b>c.exr");
    const QString tip = EnvironmentListAdapter::createToolTip(*descriptor);
    EXPECT_FALSE(tip.contains("<b>c")) << tip.toStdString();
    EXPECT_EQ(plainText(tip), "Name: a<b>c File: a<b>c.exr Folder: /maps/R&D <new>")
        << plainText(tip).toStdString();

    // With chained QString::arg() calls, a %1 inside an inserted name would be replaced by the
    // next argument. Such names must come out unchanged.
    const QString percent
        = EnvironmentListAdapter::createToolTip(*environment(L"%1 %2", "/maps/%1.exr"));
    EXPECT_EQ(plainText(percent), "Name: %1 %2 File: %1.exr Folder: /maps");
}

TEST(EnvironmentListAdapterTest, DragDataHoldCopiesOfTheDraggedRowsInViewOrder)
{
    AdaptedList shown;
    // Qt's item views start no drag when they get null here.
    EXPECT_EQ(shown.adapter.mimeData({}), nullptr);
    EXPECT_EQ(EnvironmentListMimeData::format().size(), 61);
    EXPECT_EQ(shown.adapter.mimeTypes(), QStringList { EnvironmentListMimeData::format() });

    // The caller owns the returned object. The invalid index in the middle is skipped, so three
    // indexes give two entries.
    std::unique_ptr<QMimeData> data(
        shown.adapter.mimeData({ shown.adapter.index(2), QModelIndex(), shown.adapter.index(0) }));
    auto* environments = dynamic_cast<EnvironmentListMimeData*>(data.get());
    ASSERT_NE(environments, nullptr);
    EXPECT_TRUE(environments->hasEnvironments());
    EXPECT_TRUE(environments->hasFormat(EnvironmentListMimeData::format()));
    ASSERT_EQ(environments->getEntries().size(), 2u);
    // Rows 2 and 0 come out as c and a: the order of the indexes passed in counts, not the row
    // order.
    EXPECT_EQ(environments->getEntries()[0]->getDescriptor()->name, L"c");
    EXPECT_EQ(environments->getEntries()[1]->getDescriptor()->name, L"a");
    // The descriptor is a different object from the list's, so the drag data stay as they were if
    // the list changes meanwhile.
    EXPECT_NE(environments->getEntries()[1]->getDescriptor(),
        shown.list.getEnvironment(0)->getDescriptor());
}

TEST(EnvironmentListAdapterTest, DropsAreReportedNotApplied)
{
    AdaptedList shown;
    std::vector<std::pair<int, const EnvironmentListEntry*>> dropped;
    std::vector<int> files;
    QObject::connect(&shown.adapter, &EnvironmentListAdapter::environmentsDropped,
        [&](const EnvironmentListMimeData*, int position, const EnvironmentListEntry* entry) {
            dropped.emplace_back(position, entry);
        });
    QObject::connect(&shown.adapter, &EnvironmentListAdapter::filesDropped,
        [&](const QMimeData*, int position) { files.push_back(position); });

    std::unique_ptr<QMimeData> data(shown.adapter.mimeData({ shown.adapter.index(1) }));
    // Row -1 without a parent means the end, position 4, and row 9 is cut back to 4. A drop on a
    // tile has that tile as parent and reports its row together with its entry, here 1 and b.
    EXPECT_TRUE(shown.adapter.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(shown.adapter.dropMimeData(data.get(), Qt::CopyAction, 9, 0, QModelIndex()));
    EXPECT_TRUE(
        shown.adapter.dropMimeData(data.get(), Qt::MoveAction, -1, -1, shown.adapter.index(1)));
    EXPECT_EQ(dropped,
        (std::vector<std::pair<int, const EnvironmentListEntry*>> {
            { 4, nullptr }, { 4, nullptr }, { 1, shown.list.getEnvironment(1).get() } }));
    EXPECT_EQ(shown.list.getEnvironmentCount(), 4) << "the list stays as it was";

    // Refused are missing data, the ignore action and a column beyond the first.
    EXPECT_FALSE(shown.adapter.dropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(shown.adapter.dropMimeData(data.get(), Qt::IgnoreAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(shown.adapter.dropMimeData(data.get(), Qt::CopyAction, 0, 1, QModelIndex()));

    EnvironmentListMimeData empty;
    // The format is present but no entry is attached, so the announced format alone is not enough
    // for a drop.
    empty.setData(EnvironmentListMimeData::format(), QByteArray());
    EXPECT_FALSE(shown.adapter.dropMimeData(&empty, Qt::CopyAction, 0, 0, QModelIndex()))
        << "no entries travel";
    // With URLs the same data count as a file drop, and row -7 is reported as position 0.
    empty.setUrls({ QUrl::fromLocalFile("/maps/new.exr") });
    EXPECT_TRUE(shown.adapter.dropMimeData(&empty, Qt::CopyAction, -7, 0, QModelIndex()));
    EXPECT_EQ(files, (std::vector<int> { 0 }));
    // Neither the refused drops nor the file drop added a report of environments.
    EXPECT_EQ(dropped.size(), 3u);
}

TEST(EnvironmentListAdapterTest, FlagsAndActions)
{
    AdaptedList shown;
    EXPECT_TRUE(shown.adapter.flags(shown.adapter.index(0)).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(shown.adapter.flags(shown.adapter.index(0)).testFlag(Qt::ItemIsDropEnabled));
    // An invalid index stands for the space beside the tiles: there is nothing to drag there, but
    // drops must still be possible.
    EXPECT_FALSE(shown.adapter.flags(QModelIndex()).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(shown.adapter.flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_EQ(shown.adapter.supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
    shown.adapter.setSupportedDragActions(Qt::CopyAction);
    EXPECT_EQ(shown.adapter.supportedDragActions(), Qt::CopyAction);
    shown.adapter.setAcceptsFiles(true);
    // Qt compares dragged data with these types, so the URL type must appear only once files are
    // wanted.
    EXPECT_EQ(shown.adapter.mimeTypes(),
        (QStringList { EnvironmentListMimeData::format(), "text/uri-list" }));
}

TEST(EnvironmentListAdapterTest, UpdatesRepaintTheRowAndEmptyRangesAnnounceNothing)
{
    AdaptedList shown;
    std::vector<std::pair<int, int>> changed;
    int removals = 0;
    int insertions = 0;
    QObject::connect(&shown.adapter, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& from, const QModelIndex& to) {
            changed.emplace_back(from.row(), to.row());
        });
    // One signal belongs to the start of a change and the other to its end, so a stray call of
    // either half can be noticed.
    QObject::connect(
        &shown.adapter, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++removals; });
    QObject::connect(&shown.adapter, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });

    // The list's signals are emitted by hand, with no change to the list, to test the adapter's
    // reaction alone.
    emit shown.list.environmentUpdated(shown.list.getEnvironment(2), 2);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>> { { 2, 2 } }));
    // One range starts below zero, the other ends before it starts. Qt's begin calls do not allow
    // such ranges, and once the begin is left out the matching end must be left out too.
    for (const auto& [first, last] : { std::pair { -1, 0 }, std::pair { 2, 1 } }) {
        emit shown.list.environmentsAboutToBeRemoved(first, last);
        emit shown.list.environmentsRemoved();
        emit shown.list.environmentsAboutToBeAdded(first, last);
        emit shown.list.environmentsAdded();
    }
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(insertions, 0);
}
