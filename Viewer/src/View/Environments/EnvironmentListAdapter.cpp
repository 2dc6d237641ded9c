/*
 * Presents an EnvironmentList to Qt as a flat model with one column, where a row number is the
 * position in the list. Entries are looked up in the list on demand and not stored here, so the
 * list's change signals must be turned into Qt's begin and end calls at the right moments. Drags
 * leave as EnvironmentListMimeData. Drops do not alter the list here; they are emitted as signals
 * with a position for others to carry out.
 */
#include <Viewer/View/Environments/EnvironmentListAdapter.h>

#include <Viewer/View/Environments/EnvironmentListMimeData.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <Libraries/View/Helpers/TextConversions.h>

#include <algorithm>

namespace Vistrel::Viewer::View::Environments {

using Control::Environments::EnvironmentDescriptor;
using ViewModel::Environments::EnvironmentList;
using ViewModel::Environments::EnvironmentListEntry;
using ViewModel::Environments::EnvironmentListEntryPtr;

namespace {

// %1 takes the label and %2 the value; the pre style keeps long paths on one line.
const char* const plainRow = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                             "style='white-space:pre;'>%2</td></tr>\n";
const char* const boldRow = "<tr><td style='white-space:pre;'>%1:</td><td width='10'/><td "
                            "style='white-space:pre;'><b>%2</b></td></tr>\n";

const QString uriListFormat = QStringLiteral("text/uri-list");

} // namespace

EnvironmentListAdapter::EnvironmentListAdapter(EnvironmentList* list)
    : QAbstractListModel(nullptr)
    , m_list(list)
{
    ViewModel::Environments::registerEnvironmentListMetaTypes();
    // The signals come in pairs around a change: the first must arrive before the list is altered
    // and the second after it, because views read the model in between with the old or new row
    // count.
    connect(m_list, &EnvironmentList::environmentListAboutToBeChanged, this,
        &EnvironmentListAdapter::onEnvironmentListAboutToBeChanged);
    connect(m_list, &EnvironmentList::environmentListChanged, this,
        &EnvironmentListAdapter::onEnvironmentListChanged);
    connect(m_list, &EnvironmentList::environmentUpdated, this,
        &EnvironmentListAdapter::onEnvironmentUpdated);
    connect(m_list, &EnvironmentList::environmentsAboutToBeAdded, this,
        &EnvironmentListAdapter::onEnvironmentsAboutToBeAdded);
    connect(m_list, &EnvironmentList::environmentsAdded, this,
        &EnvironmentListAdapter::onEnvironmentsAdded);
    connect(m_list, &EnvironmentList::environmentsAboutToBeRemoved, this,
        &EnvironmentListAdapter::onEnvironmentsAboutToBeRemoved);
    connect(m_list, &EnvironmentList::environmentsRemoved, this,
        &EnvironmentListAdapter::onEnvironmentsRemoved);
}

EnvironmentListAdapter::~EnvironmentListAdapter() = default;

// Gives null for a row outside the list, which also covers an invalid index, whose row is -1. The
// pointer is a plain one and does not keep the entry alive.
EnvironmentListEntry* EnvironmentListAdapter::entryAt(int row) const
{
    if (row < 0 || row >= m_list->getEnvironmentCount())
        return nullptr;
    return m_list->getEnvironment(row).get();
}

QModelIndex EnvironmentListAdapter::index(int row, int column, const QModelIndex&) const
{
    return entryAt(row) ? createIndex(row, column) : QModelIndex();
}

int EnvironmentListAdapter::rowCount(const QModelIndex& parent) const
{
    // Entries have no children: Qt's list models (and the model tester)
    // count none below an item.
    return parent.isValid() ? 0 : m_list->getEnvironmentCount();
}

int EnvironmentListAdapter::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant EnvironmentListAdapter::data(const QModelIndex& index, int role) const
{
    EnvironmentListEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    // The display role carries the entry pointer instead of text; the item delegate and the view
    // turn it back with entryFromVariant().
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(entry);
    if (role == Qt::ToolTipRole && entry->getDescriptor())
        return createToolTip(*entry->getDescriptor());
    return {};
}

Qt::ItemFlags EnvironmentListAdapter::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // The invalid index stands for the empty area of the view. Allowing drops there lets something
    // be dropped behind the last entry.
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    return flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList EnvironmentListAdapter::mimeTypes() const
{
    QStringList types { EnvironmentListMimeData::format() };
    // Qt compares dragged data with these types to decide whether a drop is possible, so file
    // drops are turned away unless m_acceptsFiles is set.
    if (m_acceptsFiles)
        types.push_back(uriListFormat);
    return types;
}

Qt::DropActions EnvironmentListAdapter::supportedDropActions() const
{
    return m_dropActions;
}

Qt::DropActions EnvironmentListAdapter::supportedDragActions() const
{
    return m_dragActions;
}

QMimeData* EnvironmentListAdapter::mimeData(const QModelIndexList& indexes) const
{
    // Callers must expect null here; the view's startDrag() then gives up.
    if (indexes.isEmpty())
        return nullptr;
    auto* mimeData = new EnvironmentListMimeData();
    // The empty payload is only a marker that makes hasFormat() succeed, as hasEnvironments()
    // demands. The entries themselves travel as objects inside the mime data.
    mimeData->setData(EnvironmentListMimeData::format(), QByteArray());
    for (const QModelIndex& index : indexes) {
        // Invalid indexes and rows outside the list are passed over.
        const EnvironmentListEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
        if (entry)
            mimeData->addEntry(EnvironmentListEntry::copyOf(*entry));
    }
    return mimeData;
}

// Returns true once a signal was emitted, whatever the receivers make of the drop.
bool EnvironmentListAdapter::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (!data || action == Qt::IgnoreAction || column > 0)
        return false;
    const int count = m_list->getEnvironmentCount();
    // Qt passes row -1 for a drop onto an item or into the empty area. With five entries, a drop
    // onto row 2 gives position 2 and one into the empty area gives 5. Position 5 has no entry, so
    // target is null there and the drop means the end of the list.
    if (row == -1)
        row = parent.isValid() ? parent.row() : rowCount();
    const int position = std::clamp(row, 0, count);
    const EnvironmentListEntry* target = entryAt(position);

    // The cast succeeds only for objects made in this process. Entries are tried before URLs, so
    // data holding both is treated as environments.
    if (const auto* environments = dynamic_cast<const EnvironmentListMimeData*>(data);
        environments && environments->hasEnvironments())
        emit environmentsDropped(environments, position, target);
    else if (data->hasUrls())
        emit filesDropped(data, position);
    else
        return false;
    return true;
}

QString EnvironmentListAdapter::createToolTip(const EnvironmentDescriptor& descriptor)
{
    using Libraries::View::Helpers::toDisplayQString;
    // File and folder names come from the disk: escaped, a name holding
    // '<' or '&' shows as written instead of changing the tip's markup.
    const QString name = descriptor.isPointLight
        ? tr("Point Light")
        : QString::fromStdWString(descriptor.name).toHtmlEscaped();
    QString text = QStringLiteral("<html>\n<table>\n");
    // The value is filled in after the label, so a '%1' inside a file name is no longer replaced.
    text += QString::fromLatin1(boldRow).arg(tr("Name")).arg(name);
    // Without a path, the tip has just the name row.
    if (!descriptor.path.empty()) {
        text += QString::fromLatin1(plainRow)
                    .arg(tr("File"))
                    .arg(toDisplayQString(descriptor.path.filename()).toHtmlEscaped());
        text += QString::fromLatin1(plainRow)
                    .arg(tr("Folder"))
                    .arg(toDisplayQString(descriptor.path.parent_path()).toHtmlEscaped());
    }
    text += QStringLiteral("</table>\n</html>\n");
    return text;
}

void EnvironmentListAdapter::onEnvironmentListAboutToBeChanged()
{
    beginResetModel();
}

void EnvironmentListAdapter::onEnvironmentListChanged()
{
    endResetModel();
}

void EnvironmentListAdapter::onEnvironmentUpdated(EnvironmentListEntryPtr, int row)
{
    // An empty role list tells Qt that all roles may have changed.
    emit dataChanged(index(row, 0), index(row, 0), {});
}

void EnvironmentListAdapter::onEnvironmentsAboutToBeAdded(int firstIndex, int lastIndex)
{
    // Qt requires a last row not below the first. Two entries added at row 3 arrive as 3 to 4,
    // whereas a range such as 3 to 2 is empty and skipped. The flag remembers the choice, since an
    // endInsertRows() without its begin call would upset the views.
    m_inserting = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_inserting)
        beginInsertRows(QModelIndex(), firstIndex, lastIndex);
}

void EnvironmentListAdapter::onEnvironmentsAdded()
{
    if (m_inserting)
        endInsertRows();
    // Cleared so that a later end signal cannot match an insertion already completed.
    m_inserting = false;
}

void EnvironmentListAdapter::onEnvironmentsAboutToBeRemoved(int firstIndex, int lastIndex)
{
    // Removal follows the same rule with a flag of its own, and the range counts rows as they
    // stand before the removal.
    m_removing = firstIndex >= 0 && lastIndex >= firstIndex;
    if (m_removing)
        beginRemoveRows(QModelIndex(), firstIndex, lastIndex);
}

void EnvironmentListAdapter::onEnvironmentsRemoved()
{
    if (m_removing)
        endRemoveRows();
    m_removing = false;
}

} // namespace Vistrel::Viewer::View::Environments
