/*
 * Presents a scene object list to Qt views as a one-column model without keeping entries of its
 * own; each read goes straight to the list. The list announces a change before making it and again
 * afterwards, and the slots turn these pairs into Qt's begin and end calls, so both signals must
 * arrive directly and in order. Drags leave with copies of the entries. Drops change nothing here:
 * they are sorted by content and passed on as signals, and whoever receives them alters the list.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <algorithm>

namespace Libraries::Scenes::ObjectListViews {

using Materials::MaterialListViews::MaterialListMimeData;
using ObjectLists::SceneObjectList;
using ObjectLists::SceneObjectListEntry;
using ObjectLists::SceneObjectListEntryPtr;

namespace {

// The first marker takes the label, the second the value; white-space:pre keeps runs of spaces and
// prevents wrapping.
const char* const plainRow = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                             "style='white-space:pre;'>%2</td></tr>\n";
const char* const boldRow = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                            "style='white-space:pre;'><b>%2</b></td></tr>\n";

QString escapedName(const std::wstring& name)
{
    // The tooltip is rich text, so an unescaped angle bracket in a name would be read as the start
    // of a tag and part of the name would vanish.
    QString text = QString::fromStdWString(name);
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

QString centimetres(double millimetres)
{
    // One decimal without grouping: 1234 mm gives 123.4.
    return QStringLiteral("%1").arg(millimetres / 10.0, 0, 'f', 1, QLatin1Char(' '));
}

QString pathText(const boost::filesystem::path& path)
{
    return Libraries::Basics::toDisplayQString(path);
}

} // namespace

SceneObjectListAdapter::SceneObjectListAdapter(SceneObjectList* list)
    : QAbstractListModel(nullptr)
    , m_list(list)
{
    ObjectLists::registerSceneObjectListMetaTypes();
    connect(m_list, &SceneObjectList::objectListAboutToBeChanged, this,
        &SceneObjectListAdapter::onObjectListAboutToBeChanged);
    connect(m_list, &SceneObjectList::objectListChanged, this,
        &SceneObjectListAdapter::onObjectListChanged);
    connect(
        m_list, &SceneObjectList::objectUpdated, this, &SceneObjectListAdapter::onObjectUpdated);
    connect(m_list, &SceneObjectList::objectsAboutToBeAdded, this,
        &SceneObjectListAdapter::onObjectsAboutToBeAdded);
    connect(m_list, &SceneObjectList::objectsAdded, this, &SceneObjectListAdapter::onObjectsAdded);
    connect(m_list, &SceneObjectList::objectsAboutToBeRemoved, this,
        &SceneObjectListAdapter::onObjectsAboutToBeRemoved);
    connect(
        m_list, &SceneObjectList::objectsRemoved, this, &SceneObjectListAdapter::onObjectsRemoved);
}

SceneObjectListAdapter::~SceneObjectListAdapter() = default;

SceneObjectListEntry* SceneObjectListAdapter::entryAt(int row) const
{
    // The shared range check. An invalid index has row -1 and so yields null, as does the position
    // just past the end, which dropMimeData uses for a drop behind the last entry.
    if (row < 0 || row >= m_list->getObjectCount())
        return nullptr;
    return m_list->getEntries()[static_cast<std::size_t>(row)].get();
}

QModelIndex SceneObjectListAdapter::index(int row, int column, const QModelIndex&) const
{
    return entryAt(row) ? createIndex(row, column) : QModelIndex();
}

int SceneObjectListAdapter::rowCount(const QModelIndex& parent) const
{
    // Entries have no children: Qt's list models (and the model tester)
    // count none below an item.
    return parent.isValid() ? 0 : m_list->getObjectCount();
}

int SceneObjectListAdapter::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SceneObjectListAdapter::data(const QModelIndex& index, int role) const
{
    SceneObjectListEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    // The display value is the entry's raw pointer, not text, so that a delegate can reach
    // descriptor and thumbnail. It is borrowed from the list and must not be kept beyond the
    // entry's life there.
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(entry);
    if (role == Qt::ToolTipRole && entry->getDescriptor())
        return toolTipText(*entry->getDescriptor());
    return {};
}

Qt::ItemFlags SceneObjectListAdapter::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // The invalid index stands for the free area around the tiles; without this flag nothing could
    // be dropped there.
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    return flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList SceneObjectListAdapter::mimeTypes() const
{
    return { SceneObjectListMimeData::format(), MaterialListMimeData::format() };
}

Qt::DropActions SceneObjectListAdapter::supportedDropActions() const
{
    return m_dropActions;
}

Qt::DropActions SceneObjectListAdapter::supportedDragActions() const
{
    return m_dragActions;
}

QMimeData* SceneObjectListAdapter::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The caller takes ownership. The empty data set below still registers the format, which
    // hasEntries requires besides at least one entry.
    auto* mimeData = new SceneObjectListMimeData();
    mimeData->setSourceAdapter(this);
    mimeData->setData(SceneObjectListMimeData::format(), QByteArray());
    for (const QModelIndex& index : indexes) {
        const SceneObjectListEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
        if (entry)
            mimeData->addEntry(SceneObjectListEntry::copyOf(*entry), index.row());
    }
    return mimeData;
}

bool SceneObjectListAdapter::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    // A true result only means that a signal went out, not that a receiver changed the list.
    if (!data || action == Qt::IgnoreAction || column > 0)
        return false;
    const int count = m_list->getObjectCount();
    // Qt passes row -1 for a drop on an item or on free space. In a list of 5, a drop on item 3
    // gives position 3, and one on free space gives 5, where there is no target entry.
    if (row == -1)
        row = parent.isValid() ? parent.row() : count;
    const int position = std::clamp(row, 0, count);
    const SceneObjectListEntry* target = entryAt(position);

    // Entries come first, then materials, then files. The casts succeed only for objects made
    // inside this program; entry data that carries nothing falls through to the later tests.
    if (const auto* objects = dynamic_cast<const SceneObjectListMimeData*>(data);
        objects && objects->hasEntries())
        emit objectsDropped(objects, position, target);
    else if (const auto* materials = dynamic_cast<const MaterialListMimeData*>(data))
        emit materialDropped(materials, target);
    else if (data->hasUrls())
        emit filesDropped(data, position);
    else
        return false;
    return true;
}

QString SceneObjectListAdapter::toolTipText(const Descriptor::SceneObjectDescriptor& descriptor)
{
    QString text = QStringLiteral("<html>\n<table>\n");
    const QString size = tr("%1 x %2 x %3 cm")
                             .arg(centimetres(descriptor.size[0]), centimetres(descriptor.size[1]),
                                 centimetres(descriptor.size[2]));
    // Both texts go in through one arg call, so a name containing a marker such as %1 is not
    // substituted a second time.
    text += QString::fromLatin1(boldRow).arg(tr("Name"), escapedName(descriptor.name));
    if (!descriptor.filePath.empty()) {
        text += QString::fromLatin1(plainRow).arg(
            tr("File"), pathText(descriptor.filePath.filename()));
        text += QString::fromLatin1(plainRow).arg(
            tr("Folder"), pathText(descriptor.filePath.parent_path()));
    }
    // Written as "not equal" so that a NaN extent also shows the row.
    if (std::any_of(descriptor.size.begin(), descriptor.size.end(),
            [](double extent) { return !(extent == 0.0); }))
        text += QString::fromLatin1(plainRow).arg(tr("Size"), size);
    text += QStringLiteral("</table>\n</html>\n");
    return text;
}

void SceneObjectListAdapter::onObjectListAboutToBeChanged()
{
    // Has to run while the list still holds its old entries; onObjectListChanged ends the reset
    // once the new ones are in place.
    beginResetModel();
}

void SceneObjectListAdapter::onObjectListChanged()
{
    endResetModel();
}

void SceneObjectListAdapter::onObjectUpdated(SceneObjectListEntryPtr, int row)
{
    // No roles are named, which tells views that any of them may have changed, tooltip included.
    emit dataChanged(index(row, 0), index(row, 0));
}

void SceneObjectListAdapter::onObjectsAboutToBeAdded(int firstIndex, int lastIndex)
{
    // An empty range such as 3 to 2 announces no rows, and Qt does not accept it in
    // beginInsertRows. The flag remembers whether a begin call was made, so that onObjectsAdded
    // does not end an insertion that was never begun.
    m_inserting = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_inserting)
        beginInsertRows(QModelIndex(), firstIndex, lastIndex);
}

void SceneObjectListAdapter::onObjectsAdded()
{
    if (m_inserting)
        endInsertRows();
    m_inserting = false;
}

void SceneObjectListAdapter::onObjectsAboutToBeRemoved(int firstIndex, int lastIndex)
{
    // The same guard for removals, with a flag of its own. The rows must still be in the list when
    // beginRemoveRows runs.
    m_removing = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_removing)
        beginRemoveRows(QModelIndex(), firstIndex, lastIndex);
}

void SceneObjectListAdapter::onObjectsRemoved()
{
    if (m_removing)
        endRemoveRows();
    // Reset so that a further completion without an announcement does nothing.
    m_removing = false;
}

} // namespace Libraries::Scenes::ObjectListViews
