#pragma once

#include <QStyledItemDelegate>

namespace Libraries::Materials::PropertyTreeView {

/// Draws and sizes the rows of the property panel and edits values in
/// place, asking each item's converter for everything type-specific. Hidden
/// entries get a size of zero. GUI thread only.
class LumfPropertyTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LumfPropertyTreeItemDelegate(QObject* parent, bool editable);
    ~LumfPropertyTreeItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    /// The text of a cell: names with ":" and " *", values from the
    /// converters.
    QString indexText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

public slots:
    /// Commits the sending editor (or its composite) and keeps it open.
    void onInputCompleted();

private:
    int m_minimumValueColumnWidth = 200;
    int m_maximumValueColumnWidth = 1000;
    bool m_editable;
};

} // namespace Libraries::Materials::PropertyTreeView
