#pragma once

#include <QImage>
#include <QString>
#include <QStyledItemDelegate>

namespace Libraries::Materials::DropHandling {

/// Paints the entries of the material drop menu: materials as a 48-pixel
/// thumbnail (framed twice for catalogs and multi-layered files) and their
/// name, "All" and "Cancel" as text, separators as a line.
class MaterialMenuItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MaterialMenuItemDelegate(QObject* parent);
    ~MaterialMenuItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int thumbnailSize = 48;
    static constexpr int margin = 8;
    static constexpr int spacing = 16;
    static constexpr int textMargin = 8;
    static constexpr int separatorHeight = 5;

private:
    QRect paintFrameStack(QPainter* painter, const QRect& rect, bool highlighted,
        const QStyleOptionViewItem& option) const;

    int m_scrollBarExtent;
    QString m_layeredSuffix;
    QString m_allText;
    QString m_cancelText;
    QImage m_catalogImage;
};

} // namespace Libraries::Materials::DropHandling
