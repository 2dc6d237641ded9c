#pragma once

#include <QSize>
#include <QStyledItemDelegate>

class QPixmap;

namespace Libraries::Scenes::ObjectListViews {

/// Paints a scene object as a framed thumbnail with its name below; with
/// dimming on, objects not visible in the scene get a shadow-coloured frame,
/// an overlaid thumbnail and a disabled-coloured name. GUI thread only.
class SceneObjectListItemDelegate final : public QStyledItemDelegate {
public:
    explicit SceneObjectListItemDelegate(QObject* parent);
    ~SceneObjectListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The margin follows: 5 % of the width, rounded, within 7 to 12.
    void setThumbnailSize(int width, int height);
    void setDimHiddenObjects(bool dim) { m_dimHiddenObjects = dim; }
    QSize getThumbnailSize() const noexcept { return m_thumbnailSize; }
    int getMargin() const noexcept { return m_margin; }
    bool getDimHiddenObjects() const noexcept { return m_dimHiddenObjects; }

    /// The pixmap fitted into the middle of `rect` with its proportions
    /// kept, smoothly scaled, overlaid when dimmed; nothing for a null or
    /// empty pixmap.
    static void drawThumbnail(
        QPainter* painter, const QRect& rect, bool dimmed, const QPixmap* pixmap);

private:
    QSize m_thumbnailSize { 178, 178 };
    int m_margin = 9;
    bool m_dimHiddenObjects = true;
};

} // namespace Libraries::Scenes::ObjectListViews
