#pragma once

#include <Viewer/View/Environments/EnvironmentListAdapter.h>

#include <QItemSelection>
#include <QListView>

#include <vector>

namespace Vistrel::Viewer::ViewModel::Environments {
class EnvironmentList;
class EnvironmentListEntry;
} // namespace Vistrel::Viewer::ViewModel::Environments

namespace Vistrel::Viewer::View::Environments {

class EnvironmentListItemDelegate;
class EnvironmentListMimeData;

/// The environment list as wrapping tiles of 16:9 thumbnails with names.
/// Keeps the list's selection in step with its own and answers the list's
/// selection requests, starts drags of the selected environments with a
/// picture of them, and reports double clicks. Receivers connected directly
/// to the "about to be dropped" signals may clear `accept` or set `move`.
/// Owns its adapter and delegate; the list must outlive the view. GUI
/// thread only.
class EnvironmentListView final : public QListView {
    Q_OBJECT

public:
    explicit EnvironmentListView(ViewModel::Environments::EnvironmentList* list);
    ~EnvironmentListView() override;

    /// Enables dragging with these actions offered.
    void setDragActions(Qt::DropActions actions);
    /// Measures the tiles again for thumbnails of this width.
    void setThumbnailSize(int width);
    /// The scroll area's width, no height: the side bar's layout decides.
    QSize sizeHint() const override;

    EnvironmentListAdapter* getAdapter() noexcept { return &m_adapter; }

signals:
    void environmentDoubleClicked(
        const Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry* entry);
    void environmentsReselected();
    void environmentsAboutToBeDropped(
        const Vistrel::Viewer::View::Environments::EnvironmentListMimeData* mimeData,
        const Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry* entry, bool& accept,
        bool& move);
    void filesAboutToBeDropped(const QMimeData* mimeData, bool& accept);
    void environmentsDropped(
        const Vistrel::Viewer::View::Environments::EnvironmentListMimeData* mimeData, int position,
        const Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry* entry);
    void filesDropped(const QMimeData* mimeData, int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void onDoubleClicked(QModelIndex index);
    void onSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void onSelectEnvironmentsRequested(std::vector<int> indexes, bool clearPreviousSelection);

private:
    const ViewModel::Environments::EnvironmentListEntry* entryAt(const QModelIndex& index) const;
    std::vector<int> selectedRows() const;

    ViewModel::Environments::EnvironmentList* m_list;
    EnvironmentListAdapter m_adapter;
    QPoint m_pressPosition;
};

} // namespace Vistrel::Viewer::View::Environments
