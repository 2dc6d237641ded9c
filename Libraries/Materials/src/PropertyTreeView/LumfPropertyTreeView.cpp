/*
 * Sets up a tree view for material properties with its own delegate and model, both of which it
 * owns as their parent. After the tree has been rebuilt it opens the top-level groups, and it
 * passes the model's question about default values on to its own listeners. Selection and focus
 * are switched off, so interaction goes through mouse presses on cells.
 */
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeView.h>

#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeItemDelegate.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace Libraries::Materials::PropertyTreeView {

LumfPropertyTreeView::LumfPropertyTreeView(PropertyTree::LumfPropertyTree* tree, bool editable)
    : m_tree(tree)
    , m_editable(editable)
    , m_delegate(new LumfPropertyTreeItemDelegate(this, editable))
    , m_adapter(new LumfPropertyTreeAdapter(this, tree, editable))
{
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    verticalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(false);
    // Column widths follow the delegate's size hints; the delegate suspends this for the value
    // column during editing.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    header()->hide();
    setMinimumHeight(200);
    setIndentation(14);
    setItemDelegate(m_delegate);
    setModel(m_adapter);
    // The adapter connected first, so its model reset ends before this.
    connect(tree, &PropertyTree::LumfPropertyTree::treeChanged, this,
        &LumfPropertyTreeView::expandTopLevelGroups);
    // Signal to signal, so a directly connected listener still answers before the adapter's emit
    // returns, as the adapter requires.
    connect(m_adapter, &LumfPropertyTreeAdapter::applyDefaultValuesAnswerRequested, this,
        &LumfPropertyTreeView::applyDefaultValuesAnswerRequested);
}

LumfPropertyTreeView::~LumfPropertyTreeView() = default;

void LumfPropertyTreeView::expandTopLevelGroups()
{
    // Depth 0 opens the top-level entries and leaves deeper groups as they are.
    expandToDepth(0);
}

void LumfPropertyTreeView::mousePressEvent(QMouseEvent* event)
{
    // With no current index left, the base class treats the pressed cell as newly current, even if
    // it was the current one before.
    if (m_editable)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    QTreeView::mousePressEvent(event);
}

void LumfPropertyTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The base class may also scroll sideways to reveal the cell; restoring the old position
    // limits the effect to vertical scrolling.
    const int horizontal = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

} // namespace Libraries::Materials::PropertyTreeView
