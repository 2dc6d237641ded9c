/*
 * Checks the item model that presents a material list to Qt views: its rows, flags, drag data,
 * change signals and HTML tooltips. Each case fills a list and reads it back through the adapter,
 * which holds a pointer to that list and passes its changes on as model signals. Dragged rows
 * leave as cloned entries and so no longer depend on the list. The tooltip cases compare whole
 * table rows as text, so a change in the adapter's markup has to be repeated in the row templates
 * here.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListAdapter.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/RepresentationDescription.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QDir>

#include <memory>
#include <string>
#include <vector>

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::MaterialLists;
using namespace Libraries::Materials::MaterialListViews;

namespace {

std::shared_ptr<SingleMaterialDescriptor> singleInSubfolder(const std::wstring& name)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    // The subfolder gives the tooltips two separate values to show: x.lumf as the file and /m/d as
    // the folder.
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>("/m/d/x.lumf", "m"));
    return descriptor;
}

/// A list of the given descriptors in that order, with its adapter.
struct AdaptedList {
    explicit AdaptedList(const std::vector<MaterialDescriptorPtr>& descriptors)
    {
        // Members are initialized before this body runs, so the adapter is already attached while
        // the list is filled. A null descriptor is allowed and gives the placeholder row.
        for (const auto& descriptor : descriptors)
            list.addMaterial(descriptor, false, false);
    }
    // Must stay declared before the adapter, which takes its address: members are built in this
    // order and destroyed in reverse, so the list outlives its adapter.
    MaterialList list;
    MaterialListAdapter adapter { &list };

    QString toolTip(int row) const
    {
        return adapter.data(adapter.index(row), Qt::ToolTipRole).toString();
    }
};

// %1 is the label and %2 the value. Filled with the two-argument form of arg, which replaces both
// at once, so a percent sign followed by a digit in a value is not taken for a place marker.
// Values must be passed already escaped, as the adapter writes them.
const QString boldRow
    = QStringLiteral("<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                     "style='white-space:pre;'><b><plaintext>%2</plaintext></b></td></tr>\n");
const QString plainRow
    = QStringLiteral("<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                     "style='white-space:pre;'><plaintext>%2</plaintext></td></tr>\n");

} // namespace

TEST(MaterialListAdapter, RowsAreTheEntriesInOneColumn)
{
    AdaptedList adapted(
        { singleInSubfolder(L"a"), singleInSubfolder(L"b"), singleInSubfolder(L"c") });
    EXPECT_EQ(adapted.adapter.rowCount(), 3);
    EXPECT_EQ(adapted.adapter.columnCount(), 1);
    EXPECT_TRUE(adapted.adapter.index(2).isValid());
    EXPECT_FALSE(adapted.adapter.index(3).isValid());
    EXPECT_FALSE(adapted.adapter.index(-1).isValid());
    // The display role carries the entry pointer itself and not a text, so whatever paints the
    // rows has to unpack it. Other roles, such as the edit role, may give an invalid variant.
    EXPECT_EQ(adapted.adapter.data(adapted.adapter.index(1), Qt::DisplayRole)
                  .value<MaterialListEntryPtr>(),
        adapted.list.getMaterials()[1]);
    EXPECT_FALSE(adapted.adapter.data(adapted.adapter.index(1), Qt::EditRole).isValid());
    EXPECT_EQ(adapted.adapter.supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(adapted.adapter.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

TEST(MaterialListAdapter, ThePlaceholderTakesDropsButIsNeverSelectedOrDragged)
{
    AdaptedList adapted({ singleInSubfolder(L"a"), nullptr });
    const Qt::ItemFlags placeholder = adapted.adapter.flags(adapted.adapter.index(1));
    EXPECT_FALSE(placeholder & Qt::ItemIsSelectable);
    EXPECT_FALSE(placeholder & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(placeholder & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(adapted.adapter.data(adapted.adapter.index(1), Qt::ToolTipRole).isValid());

    const Qt::ItemFlags material = adapted.adapter.flags(adapted.adapter.index(0));
    EXPECT_TRUE(material & Qt::ItemIsSelectable);
    EXPECT_TRUE(material & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(material & Qt::ItemIsDropEnabled);
    // The invalid index stands for the area outside the rows. It needs the drop flag too, or a
    // view could not accept a drop below the last row or into an empty list.
    EXPECT_TRUE(adapted.adapter.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

TEST(MaterialListAdapter, DraggedRowsTravelAsCopiesInDragOrder)
{
    std::vector<MaterialDescriptorPtr> descriptors;
    for (const wchar_t* name : { L"m0", L"m1", L"m2", L"m3", L"m4" })
        descriptors.push_back(singleInSubfolder(name));
    AdaptedList adapted(descriptors);
    // An empty selection gives null and not an empty data object, so callers have to check before
    // starting a drag.
    EXPECT_EQ(adapted.adapter.mimeData({}), nullptr);

    // The caller owns the returned object. Row 4 is passed before row 1 to show that the order of
    // the indexes is kept and not sorted.
    std::unique_ptr<QMimeData> data(
        adapted.adapter.mimeData({ adapted.adapter.index(4), adapted.adapter.index(1) }));
    const auto* carried = dynamic_cast<const MaterialListMimeData*>(data.get());
    ASSERT_NE(carried, nullptr);
    EXPECT_TRUE(carried->hasFormat(
        QStringLiteral("application/x-qt-windows-mime;value=\"MaterialListEntryPtr\"")));
    EXPECT_EQ(carried->getSourceAdapter(), &adapted.adapter);
    EXPECT_EQ(carried->getRows(), (std::vector<int> { 4, 1 }));
    ASSERT_EQ(carried->getEntries().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const MaterialListEntryPtr& source = adapted.list.getMaterials()[i == 0 ? 4 : 1];
        const MaterialListEntryPtr& copy = carried->getEntries()[i];
        EXPECT_NE(copy, source);
        // Both levels are copied: the entry and the descriptor inside it. Sharing the descriptor
        // would let a later change in the list alter a drag under way.
        EXPECT_NE(copy->getDescriptor(), source->getDescriptor());
        EXPECT_EQ(copy->getDescriptor()->getName(), source->getDescriptor()->getName());
    }

    // Emptying the source must not affect the drag, whose copies still give their names.
    adapted.list.clear();
    EXPECT_EQ(carried->getEntries()[0]->getDescriptor()->getName(), L"m4");
    EXPECT_EQ(carried->getEntries()[1]->getDescriptor()->getName(), L"m1");
    EXPECT_FALSE(carried->isSingleOfDescriptorType(MaterialDescriptor::SingleMaterial));
    EXPECT_TRUE(carried->containsDescriptorType(MaterialDescriptor::SingleMaterial));
    EXPECT_FALSE(carried->containsDescriptorType(MaterialDescriptor::FileSystemFolder));
    EXPECT_TRUE(carried->hasMaterials());
    EXPECT_FALSE(carried->isSingleMaterial());

    // An entry alone is not enough: without the format set, each of these queries answers false,
    // even for the one valid material held here.
    MaterialListMimeData withoutFormat;
    withoutFormat.addEntry(std::make_shared<MaterialListEntry>(singleInSubfolder(L"x")), 0);
    EXPECT_FALSE(withoutFormat.hasMaterials());
    EXPECT_FALSE(withoutFormat.isSingleMaterial());
    EXPECT_FALSE(withoutFormat.containsDescriptorType(MaterialDescriptor::SingleMaterial));
}

TEST(MaterialListAdapter, TheModelFollowsTheListsChanges)
{
    AdaptedList adapted({ singleInSubfolder(L"b") });
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    // Connected after the list was filled, so the first row is not counted. Both ends of the
    // reported range are inclusive, hence last - first + 1: a single row at 0 reports 0 and 0 and
    // counts as 1.
    QObject::connect(&adapted.adapter, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&adapted.adapter, &QAbstractItemModel::rowsRemoved,
        [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    QObject::connect(&adapted.adapter, &QAbstractItemModel::modelReset, [&] { ++resets; });
    adapted.list.addMaterial(singleInSubfolder(L"a"), true, false);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(adapted.adapter.rowCount(), 2);
    const MaterialDescriptorPtr first = adapted.list.getMaterials()[0]->getDescriptor();
    adapted.list.removeMaterials(std::make_shared<std::vector<MaterialDescriptorPtr>>(
        std::vector<MaterialDescriptorPtr> { first }));
    EXPECT_EQ(removed, 1);
    // Clearing is announced as one model reset, so a listener that watches only rowsRemoved would
    // miss it.
    adapted.list.clear();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(adapted.adapter.rowCount(), 0);
}

TEST(MaterialListAdapter, TooltipsDescribeKindOriginRepresentationsAndMeasurements)
{
    auto material = singleInSubfolder(L"<b>bold</b>");
    // Four summaries from one instrument name it in the text along with the count. The next
    // material has two from X 1 and one from Y, so its text gives the total of 3 and speaks of
    // multiple instruments.
    material->setMeasurementSummaries(
        { { L"1", {}, L"X 1" }, { L"2", {}, L"X 1" }, { L"3", {}, L"X 1" }, { L"4", {}, L"X 1" } });
    auto mixed = singleInSubfolder(L"mixed");
    mixed->setMeasurementSummaries(
        { { L"1", {}, L"X 1" }, { L"2", {}, L"X 1" }, { L"3", {}, L"Y" } });
    auto unknown = singleInSubfolder(L"unknown");
    unknown->setMeasurementSummaries({ { L"1", {}, L"" } });
    auto folder = std::make_shared<FileSystemFolderDescriptor>();
    folder->setName(L"f");
    folder->setOrigin(std::make_shared<FolderOrigin>("/data/f"));
    auto slot = std::make_shared<MaterialSlotDescriptor>();
    slot->setName(L"<slot>");
    slot->setOrigin(std::make_shared<SceneFileOrigin>());
    AdaptedList adapted({ material, mixed, unknown, folder, slot });

    const QString tip = adapted.toolTip(0);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<html>\n<table>\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("</table>\n</html>\n")));
    EXPECT_TRUE(tip.contains(
        boldRow.arg(QStringLiteral("Material"), QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(plainRow.arg(QStringLiteral("File"), QStringLiteral("x.lumf"))));
    // The folder of a file is shown with the platform's separators, so the expected text is
    // converted in the same way.
    EXPECT_TRUE(tip.contains(
        plainRow.arg(QStringLiteral("Folder"), QDir::toNativeSeparators(QStringLiteral("/m/d")))));
    EXPECT_TRUE(tip.contains(
        plainRow.arg(QStringLiteral("Measurements"), QStringLiteral("4 X 1 measurement(s)"))))
        << tip.toStdString();
    EXPECT_TRUE(adapted.toolTip(1).contains(plainRow.arg(QStringLiteral("Measurements"),
        QStringLiteral("3 measurements from multiple instruments"))));
    EXPECT_TRUE(adapted.toolTip(2).contains(plainRow.arg(QStringLiteral("Measurements"),
        QStringLiteral("1 measurement(s) with an unknown instrument"))));

    const QString folderTip = adapted.toolTip(3);
    EXPECT_TRUE(folderTip.contains(
        boldRow.arg(QStringLiteral("Type"), QStringLiteral("File System Folder"))));
    EXPECT_TRUE(
        folderTip.contains(plainRow.arg(QStringLiteral("Folder"), QStringLiteral("/data/f"))));
    // Searching for the label between its tags finds such a row in either style, bold or plain,
    // whatever its value.
    EXPECT_FALSE(folderTip.contains(QStringLiteral(">File:<")));

    const QString slotTip = adapted.toolTip(4);
    EXPECT_TRUE(
        slotTip.contains(QStringLiteral("<tr><td style='white-space:pre;'><slot></td></tr>\n")));
    EXPECT_TRUE(slotTip.contains(
        plainRow.arg(QStringLiteral("Origin"), QStringLiteral("Embedded in Scene"))));
}

TEST(MaterialListAdapter, RepresentationsAreListedFirstBoldThenPlain)
{
    // Declared before the file so that the folder outlives it.
    MIRAVEL::utils::test::ScratchFolder scratch;
    lumf::LumfFile file(scratch / "two.lumf", true, false, false);
    ASSERT_TRUE(file.isOpen());
    auto* node = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(true)->createChild(
        "M", lumf::LumfMaterialNode::staticTypeKey(), false));
    ASSERT_TRUE(node);
    for (int index = 0; index < 2; ++index) {
        lumf::LumfBaseNode* representation = node->getRepresentationsNode(true)->createChild(
            std::to_string(index), lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
        ASSERT_TRUE(representation);
        ASSERT_TRUE(representation->writeStringData(
            "RepresentationDescription", L"R" + std::to_wstring(index)));
    }
    auto material = singleInSubfolder(L"m");
    material->setMaterialDescription(lumf::resource::MaterialDescription(*node, 1));
    AdaptedList adapted({ material });

    const auto& descriptions = material->getRepresentationDescriptions();
    const auto text = [](const lumf::resource::RepresentationDescription& description) {
        return QString::fromStdWString(description.getDisplayText().untranslated());
    };
    const QString tip = adapted.toolTip(0);
    EXPECT_TRUE(tip.contains(boldRow.arg(QStringLiteral("Representations"), text(descriptions[0]))))
        << tip.toStdString();
    // Only the first row carries the label. The following one has an empty cell without the colon,
    // so plainRow, which adds a colon after its label, cannot be used to build it.
    EXPECT_TRUE(tip.contains(QStringLiteral("<tr><td style='white-space:pre;'></td><td "
                                            "width='10'/><td style='white-space:pre;'><plaintext>")
        + text(descriptions[1]) + QStringLiteral("</plaintext></td></tr>\n")));
}
