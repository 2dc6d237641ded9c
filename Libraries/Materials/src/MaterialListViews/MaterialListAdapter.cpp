/*
 * Presents a material list to Qt views as a one-column model; rows, counts and entries are read
 * from the list each time a view asks. Signals from the list become the begin and end calls that
 * Qt requires around a reset, insertion, move or removal, so an "about to" handler has to run
 * before the list changes and its partner afterwards. For insertions, moves and removals a flag
 * tells the second handler whether the first one really began an operation. Drag data is built
 * from cloned entries, and the tool tip is an HTML table derived from an entry's descriptor.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListAdapter.h>

#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>
#include <Libraries/View/Helpers/TextConversions.h>

#include <lumf/resource/RepresentationDescription.h>

namespace Libraries::Materials::MaterialListViews {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialOrigin;
using Descriptor::SingleMaterialDescriptor;
using MaterialLists::MaterialList;
using MaterialLists::MaterialListEntry;
using MaterialLists::MaterialListEntryPtr;

namespace {

// Filled through the two-argument form of arg(), which replaces both places in one pass, so a
// percent sequence inside a name or path is not taken for a placeholder.
const char* const labelRow = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                             "style='white-space:pre;'><plaintext>%2</plaintext></td></tr>\n";
// The first cell stays empty so that further values line up below the value of the labelled row
// before them.
const char* const continuationRow
    = "<tr><td style='white-space:pre;'></td><td width='10'/><td "
      "style='white-space:pre;'><plaintext>%1</plaintext></td></tr>\n";
const char* const boldLabelRow
    = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
      "style='white-space:pre;'><b><plaintext>%2</plaintext></b></td></tr>\n";
const char* const singleCellRow = "<tr><td style='white-space:pre;'>%1</td></tr>\n";

QString nativePath(const std::filesystem::path& path)
{
    return View::Helpers::toDisplayQString(path);
}

// Turns angle brackets into HTML entities, because the result is placed inside the tool tip's
// HTML, where a raw bracket could be read as the start of a tag.
QString escapedName(const std::wstring& name)
{
    QString text = QString::fromStdWString(name);
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

} // namespace

// The list must not be null, since the row functions dereference it unchecked. The "about to"
// slots must run synchronously: Qt's begin calls have to happen while rowCount() still reports the
// old number of rows.
MaterialListAdapter::MaterialListAdapter(MaterialList* materialList)
    : QAbstractListModel(nullptr)
    , m_materialList(materialList)
{
    MaterialLists::registerMaterialListMetaTypes();
    connect(m_materialList, &MaterialList::materialListAboutToBeChanged, this,
        &MaterialListAdapter::onMaterialListAboutToBeChanged);
    connect(m_materialList, &MaterialList::materialListChanged, this,
        &MaterialListAdapter::onMaterialListChanged);
    connect(m_materialList, &MaterialList::materialUpdated, this,
        &MaterialListAdapter::onMaterialUpdated);
    connect(m_materialList, &MaterialList::materialsAboutToBeAdded, this,
        &MaterialListAdapter::onMaterialsAboutToBeAdded);
    connect(m_materialList, &MaterialList::materialsAdded, this,
        &MaterialListAdapter::onMaterialsAdded);
    connect(m_materialList, &MaterialList::materialsAboutToBeMoved, this,
        &MaterialListAdapter::onMaterialsAboutToBeMoved);
    connect(m_materialList, &MaterialList::materialsMoved, this,
        &MaterialListAdapter::onMaterialsMoved);
    connect(m_materialList, &MaterialList::materialsAboutToBeRemoved, this,
        &MaterialListAdapter::onMaterialsAboutToBeRemoved);
    connect(m_materialList, &MaterialList::materialsRemoved, this,
        &MaterialListAdapter::onMaterialsRemoved);
}

MaterialListAdapter::~MaterialListAdapter() = default;

// There are two levels of "nothing" here: a null result means the row is out of range, while a
// valid result may still point to a null entry, so callers test both. The result points into the
// list's own container and must not be kept across a change of the list. An invalid index has row
// -1 and is caught by the range check.
const MaterialListEntryPtr* MaterialListAdapter::entryAt(int row) const
{
    if (row < 0 || row >= m_materialList->getMaterialCount())
        return nullptr;
    return &m_materialList->getMaterials()[static_cast<std::size_t>(row)];
}

// A row outside the list gives an invalid index. Column and parent are ignored, so the index is
// always for column 0.
QModelIndex MaterialListAdapter::index(int row, int, const QModelIndex&) const
{
    return entryAt(row) ? createIndex(row, 0) : QModelIndex();
}

int MaterialListAdapter::rowCount(const QModelIndex&) const
{
    return m_materialList->getMaterialCount();
}

int MaterialListAdapter::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant MaterialListAdapter::data(const QModelIndex& index, int role) const
{
    const MaterialListEntryPtr* entry = entryAt(index.row());
    if (!entry)
        return {};
    // The display role carries the entry pointer itself, not a text; the item delegate converts it
    // back and paints from it.
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(*entry);
    // toolTip() dereferences the descriptor unchecked, so this condition is its precondition.
    if (role == Qt::ToolTipRole && *entry && (*entry)->getDescriptor())
        return toolTip(**entry);
    return {};
}

// Distinguishes three cases: the area outside the items accepts drops only, an entry without a
// descriptor accepts drops but can be neither selected nor dragged, and other entries can be
// dragged as well as dropped on.
Qt::ItemFlags MaterialListAdapter::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    const MaterialListEntryPtr* entry = entryAt(index.row());
    if (entry && *entry && !(*entry)->getDescriptor())
        return (flags & ~Qt::ItemIsSelectable) | Qt::ItemIsDropEnabled;
    return flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions MaterialListAdapter::supportedDropActions() const
{
    return m_dropActions;
}

Qt::DropActions MaterialListAdapter::supportedDragActions() const
{
    return m_dragActions;
}

// Ownership of the returned object passes to the caller, as Qt defines for this function. Without
// indexes the result is null, and a Qt view then starts no drag.
QMimeData* MaterialListAdapter::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* mimeData = new MaterialListMimeData();
    mimeData->setSourceAdapter(this);
    // The format is registered with empty bytes so that a drop target can recognise the data by
    // its format; the entries themselves travel as objects through addEntry().
    mimeData->setData(MaterialListMimeData::format(), QByteArray());
    for (const QModelIndex& index : indexes) {
        const MaterialListEntryPtr* entry = index.isValid() ? entryAt(index.row()) : nullptr;
        // The drag carries a clone together with the row the entry had when the data was built.
        // Later changes to the list do not update that row number.
        if (entry && *entry)
            mimeData->addEntry(MaterialListEntry::clone(**entry), index.row());
    }
    return mimeData;
}

// Builds the table from top to bottom: heading, origin, then representations and measurements for
// single materials only. The descriptor must exist, but its origin may be null.
QString MaterialListAdapter::toolTip(const MaterialListEntry& entry) const
{
    const MaterialDescriptor& descriptor = *entry.getDescriptor();
    const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(&descriptor);
    QString text = QStringLiteral("<html>\n<table>\n");

    if (single) {
        QString name = escapedName(descriptor.getName());
        // A scene file material with a non-empty representation class gets that class in brackets:
        // name "Steel" and class "Car" give "Steel [Car]".
        if (const auto* scene
            = dynamic_cast<const Descriptor::SceneFileOrigin*>(descriptor.getOrigin().get());
            scene && !scene->getRepresentationClass().wstring().empty()) {
            name += QStringLiteral(" [")
                + QString::fromStdWString(scene->getRepresentationClass().wstring())
                + QStringLiteral("]");
        }
        text += QString::fromLatin1(boldLabelRow).arg(tr("Material"), name);
    } else {
        // Kinds not listed here add no heading, so their table begins with the origin row, if
        // there is one.
        switch (descriptor.getTypeCode()) {
        case MaterialDescriptor::MaterialCatalog:
            text += QString::fromLatin1(boldLabelRow).arg(tr("Type"), tr("Lumf Catalog"));
            break;
        case MaterialDescriptor::FileSystemFolder:
            text += QString::fromLatin1(boldLabelRow).arg(tr("Type"), tr("File System Folder"));
            break;
        case MaterialDescriptor::UnsupportedMaterial:
            text += QString::fromLatin1(boldLabelRow).arg(tr("Type"), tr("Not Supported"));
            break;
        case MaterialDescriptor::MaterialSlot:
            text += QString::fromLatin1(singleCellRow)
                        .arg(QString::fromStdWString(descriptor.getName()));
            break;
        default:
            break;
        }
    }

    const MaterialOrigin* origin = descriptor.getOrigin().get();
    // A dynamic_cast of a null origin yields null, so a missing origin falls through both casts
    // and is stopped by the explicit test in the last branch. A file path is split over two rows:
    // /a/b/c.x shows c.x as the file and /a/b as the folder.
    if (const auto* folder = dynamic_cast<const Descriptor::FolderOrigin*>(origin)) {
        text += QString::fromLatin1(labelRow).arg(tr("Folder"), nativePath(folder->getPath()));
    } else if (const auto* file = dynamic_cast<const Descriptor::FileOrigin*>(origin)) {
        text += QString::fromLatin1(labelRow).arg(
            tr("File"), nativePath(file->getPath().filename()));
        text += QString::fromLatin1(labelRow).arg(
            tr("Folder"), nativePath(file->getPath().parent_path()));
    } else if (origin && origin->getTypeCode() == MaterialOrigin::SceneFile) {
        text += QString::fromLatin1(labelRow).arg(tr("Origin"), tr("Embedded in Scene"));
    }

    if (single) {
        bool first = true;
        for (const auto& representation : single->getRepresentationDescriptions()) {
            const QString display
                = QString::fromStdU16String(representation.getDisplayText()
                                                .translated(&View::Exceptions::translateLocalizable)
                                                .text());
            // Skipping before the flag is cleared keeps the label on the first visible row: the
            // texts "", "X" and "Y" give a labelled row with X and a continuation row with Y.
            if (display.isEmpty())
                continue;
            text += first ? QString::fromLatin1(boldLabelRow).arg(tr("Representations"), display)
                          : QString::fromLatin1(continuationRow).arg(display);
            first = false;
        }
        const auto& measurements = single->getMeasurementSummaries();
        if (!measurements.empty()) {
            const auto instruments = single->getInstrumentCounts();
            const int count = static_cast<int>(measurements.size());
            QString summary;
            // With a single instrument the text depends on its key: a non-empty name is inserted
            // into the text, an empty one is reported as unknown. The count passed to tr()
            // replaces %n and selects the plural form of a translation; the name is filled in
            // afterwards by arg().
            if (instruments.size() == 1 && !instruments.begin()->first.empty())
                summary = tr("%n %1 measurement(s)", nullptr, count)
                              .arg(QString::fromStdWString(instruments.begin()->first));
            else if (instruments.size() == 1)
                summary = tr("%n measurement(s) with an unknown instrument", nullptr, count);
            else
                summary = tr("%1 measurements from multiple instruments").arg(count);
            text += QString::fromLatin1(labelRow).arg(tr("Measurements"), summary);
        }
    }
    text += QStringLiteral("</table>\n</html>\n");
    return text;
}

// A reset makes views drop their selection and persistent indexes. Unlike the row operations it
// has no flag, so the list has to emit both change signals as a pair.
void MaterialListAdapter::onMaterialListAboutToBeChanged()
{
    beginResetModel();
}

void MaterialListAdapter::onMaterialListChanged()
{
    endResetModel();
}

void MaterialListAdapter::onMaterialUpdated(MaterialListEntryPtr, int row)
{
    // No roles are passed, which tells views that all data of the row may have changed, including
    // the tool tip.
    emit dataChanged(index(row, 0), index(row, 0));
}

void MaterialListAdapter::onMaterialsAboutToBeAdded(int firstIndex, int lastIndex)
{
    // An empty range such as 0 to -1 is not announced to Qt. The flag records this, because
    // endInsertRows() without a matching begin call would break the model's internal bookkeeping.
    // A range of 3 to 5 announces three new rows.
    m_inserting = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_inserting)
        beginInsertRows(QModelIndex(), firstIndex, lastIndex);
}

void MaterialListAdapter::onMaterialsAdded()
{
    if (m_inserting)
        endInsertRows();
    m_inserting = false;
}

void MaterialListAdapter::onMaterialsAboutToBeMoved(
    int firstSourceIndex, int lastSourceIndex, int destinationIndex)
{
    // The destination uses the numbering before the move and names the row in front of which the
    // block is placed. beginMoveRows() refuses a destination inside the block or directly behind
    // it: moving row 2 to 2 or 3 returns false, and endMoveRows() must then not be called. Moving
    // row 2 behind row 3 needs destination 4.
    m_moving = firstSourceIndex >= 0 && lastSourceIndex >= firstSourceIndex && destinationIndex >= 0
        && beginMoveRows(
            QModelIndex(), firstSourceIndex, lastSourceIndex, QModelIndex(), destinationIndex);
}

void MaterialListAdapter::onMaterialsMoved()
{
    if (m_moving)
        endMoveRows();
    m_moving = false;
}

void MaterialListAdapter::onMaterialsAboutToBeRemoved(int firstIndex, int lastIndex)
{
    // Follows the same pairing as insertion: both ends are inclusive, and an empty or negative
    // range leaves the flag false so that the closing slot does nothing but clear it.
    m_removing = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_removing)
        beginRemoveRows(QModelIndex(), firstIndex, lastIndex);
}

void MaterialListAdapter::onMaterialsRemoved()
{
    if (m_removing)
        endRemoveRows();
    m_removing = false;
}

} // namespace Libraries::Materials::MaterialListViews
