#pragma once

#include <Libraries/Materials/MaterialListViews/MaterialListItemDelegate.h>
#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>
#include <Libraries/View/Helpers/ScreenObserver.h>

#include <QItemSelection>
#include <QListView>

#include <vector>

class QScreen;

namespace Libraries::Materials::MaterialLists {
class MaterialList;
}

namespace Libraries::Materials::MaterialListViews {

class MaterialListAdapter;
class MaterialListMimeData;

/// One material list as a wrapping grid of thumbnail tiles: keeps the
/// list's selection in step with its own, reports double clicks and
/// re-selections, scrolls to the selection after re-sorting, converts the
/// thumbnails for the screen it is shown on, and is a drag source (never a
/// drop target). The list must outlive the view.
class MaterialListView final : public QListView {
    Q_OBJECT
public:
    /// Without a delegate the view makes a MaterialListItemDelegate.
    MaterialListView(
        MaterialLists::MaterialList* materialList, QAbstractItemDelegate* delegate = nullptr);
    ~MaterialListView() override;

    /// The scroll area's width, height 0: layouts may shrink it freely.
    QSize sizeHint() const override;
    MaterialListAdapter* getAdapter() const noexcept { return m_adapter; }

signals:
    void materialDoubleClicked(const Libraries::Materials::MaterialLists::MaterialListEntry* entry);
    void materialsReselected();
    // Declared for drop targets; nothing is dropped on this view.
    void materialsAboutToBeDropped(const MaterialListMimeData* mimeData,
        const Libraries::Materials::MaterialLists::MaterialListEntry* entry, bool& accept,
        bool& move);
    void filesAboutToBeDropped(const QMimeData* mimeData, bool& accept);
    void materialsDropped(const MaterialListMimeData* mimeData, int position,
        const Libraries::Materials::MaterialLists::MaterialListEntry* entry);
    void materialsRearranged();
    void filesDropped(const QMimeData* mimeData, int position);

public slots:
    void setThumbnailSize(int width, int height, bool final);
    void setQuadraticThumbnailSize(int size, bool final);
    void setBackgroundImage(BackgroundImageType backgroundImage);
    void setThumbnailType(Thumbnails::EThumbnailType thumbnailType,
        Thumbnails::EThumbnailType alternativeThumbnailType);
    void setThumbnailType(Thumbnails::EThumbnailType thumbnailType);
    void setThumbnailIlluminant(lumf::resource::Illuminant thumbnailIlluminant);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void onDoubleClicked(QModelIndex index);
    void onSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void onSelectMaterialsRequested(std::vector<int> indexes, bool clearPreviousSelection);
    void onSortOrderChanged();
    void onMaterialsRearranged(std::vector<int> indexes);
    void onScreenChanged(QScreen* screen);

private:
    MaterialListItemDelegate* materialDelegate() const;
    void selectRows(const std::vector<int>& rows, bool clearPreviousSelection);
    void passSelectionToList();
    void refreshHover();

    MaterialLists::MaterialList* m_materialList;
    MaterialListAdapter* m_adapter;
    QPoint m_pressPosition;
    View::Helpers::ScreenObserver m_screenObserver;
};

} // namespace Libraries::Materials::MaterialListViews
