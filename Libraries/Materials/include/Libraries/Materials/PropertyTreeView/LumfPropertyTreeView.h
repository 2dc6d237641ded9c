#pragma once

#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeAdapter.h>

#include <QTreeView>

namespace Libraries::Materials::PropertyTree {
class LumfPropertyTree;
}

namespace Libraries::Materials::PropertyTreeView {

class LumfPropertyTreeItemDelegate;

/// The "Properties" panel: the selected material's metadata in two
/// columns, top-level groups open after every rebuild. Read-only unless
/// made `editable`. The tree must outlive the view. GUI thread only.
class LumfPropertyTreeView : public QTreeView {
    Q_OBJECT
public:
    LumfPropertyTreeView(PropertyTree::LumfPropertyTree* tree, bool editable);
    ~LumfPropertyTreeView() override;

    LumfPropertyTreeAdapter* getAdapter() const noexcept { return m_adapter; }
    LumfPropertyTreeItemDelegate* getDelegate() const noexcept { return m_delegate; }
    /// Never scrolls sideways.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void applyDefaultValuesAnswerRequested(
        Libraries::Materials::PropertyTreeView::ApplyDefaultValuesMessagePtr applyMessage);

public slots:
    void expandTopLevelGroups();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    PropertyTree::LumfPropertyTree* m_tree;
    bool m_editable;
    LumfPropertyTreeItemDelegate* m_delegate;
    LumfPropertyTreeAdapter* m_adapter;
};

} // namespace Libraries::Materials::PropertyTreeView
