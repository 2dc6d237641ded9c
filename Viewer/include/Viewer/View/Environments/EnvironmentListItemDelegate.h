#pragma once

#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

namespace Vistrel::Viewer::View::Environments {

/// Paints an environment as a 16:9 thumbnail with its name below and a
/// rounded frame when selected or hovered; the point light as its picture on
/// a dark grey field. Paints no item background. Translates under
/// "QStyledItemDelegate" (no meta object of its own). GUI thread only.
class EnvironmentListItemDelegate final : public QStyledItemDelegate {
public:
    explicit EnvironmentListItemDelegate(QObject* parent);
    ~EnvironmentListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    /// Thumbnail width + 2 margins - 1 by the font height + thumbnail height
    /// + margin + 11.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Height: the width / (16 / 9), truncated; margin: 5 % of the width,
    /// rounded half away from zero, within 7 to 12.
    void setThumbnailSize(int width);
    QSize getThumbnailSize() const noexcept { return m_thumbnailSize; }
    int getMargin() const noexcept { return m_margin; }

    /// Where a picture of `pictureSize` goes in `rect`: as wide as the
    /// rectangle unless that makes it too high, proportions kept, centred,
    /// in integer arithmetic.
    static QRect fitPicture(const QSize& pictureSize, const QRect& rect);

private:
    QSize m_thumbnailSize { 280, 157 };
    int m_margin = 12;
    QPixmap m_pointLightPicture;
};

} // namespace Vistrel::Viewer::View::Environments
