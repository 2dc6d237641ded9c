#pragma once

#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include <QAbstractListModel>

namespace Vistrel::Viewer::ViewModel::Environments {
class EnvironmentList;
}

namespace Vistrel::Viewer::View::Environments {

class EnvironmentListMimeData;

/// The environment list as a flat Qt list model: one row per entry, the
/// entry pointer ("EnvironmentListEntry*") as display data, an HTML
/// description as tooltip, copies of the dragged entries as mime data. The
/// list's change signals become the model's notifications. A drop never
/// changes the list: it is reported, and the receivers act. Reads the list
/// (not owned, must outlive the adapter) at every call; GUI thread only.
class EnvironmentListAdapter final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit EnvironmentListAdapter(ViewModel::Environments::EnvironmentList* list);
    ~EnvironmentListAdapter() override;

    QModelIndex index(
        int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// The environment format, then "text/uri-list" when files are taken.
    QStringList mimeTypes() const override;
    /// Null for no indexes; otherwise an EnvironmentListMimeData the caller
    /// owns, with copies of the entries of the valid rows (possibly none).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    /// Reports the drop through environmentsDropped or filesDropped; false
    /// for data it cannot take.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSupportedDragActions(Qt::DropActions actions) { m_dragActions = actions; }
    bool acceptsFiles() const noexcept { return m_acceptsFiles; }
    void setAcceptsFiles(bool accept) { m_acceptsFiles = accept; }

    /// The tooltip of an environment: its name in bold ("Point Light" for
    /// the point light), file and folder when it has a path. Names and paths
    /// are escaped, so they show as written.
    static QString createToolTip(const Control::Environments::EnvironmentDescriptor& descriptor);

signals:
    void environmentsDropped(
        const Vistrel::Viewer::View::Environments::EnvironmentListMimeData* mimeData, int position,
        const Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry* entry);
    void filesDropped(const QMimeData* mimeData, int position);

private slots:
    void onEnvironmentListAboutToBeChanged();
    void onEnvironmentListChanged();
    void onEnvironmentUpdated(
        Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntryPtr environment, int index);
    void onEnvironmentsAboutToBeAdded(int firstIndex, int lastIndex);
    void onEnvironmentsAdded();
    void onEnvironmentsAboutToBeRemoved(int firstIndex, int lastIndex);
    void onEnvironmentsRemoved();

private:
    ViewModel::Environments::EnvironmentListEntry* entryAt(int row) const;

    ViewModel::Environments::EnvironmentList* m_list;
    Qt::DropActions m_dragActions = Qt::CopyAction | Qt::MoveAction;
    Qt::DropActions m_dropActions = Qt::CopyAction | Qt::MoveAction;
    bool m_acceptsFiles = false;
    // Whether the last begin notification went out, so its end does too.
    bool m_inserting = false;
    bool m_removing = false;
};

} // namespace Vistrel::Viewer::View::Environments
