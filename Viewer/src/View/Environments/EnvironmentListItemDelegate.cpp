/*
 * Paints one environment as a picture with its name below, and a rounded frame around the picture
 * when the item is selected or under the mouse. setThumbnailSize() fixes the picture size and
 * margin that both sizeHint() and paint() build on. Those two must stay in step: a change to the
 * layout in one needs the matching change in the other, or items are clipped or overlap.
 */
#include <Viewer/View/Environments/EnvironmentListItemDelegate.h>

#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include "EnvironmentsResources.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Vistrel::Viewer::View::Environments {

using ViewModel::Environments::EnvironmentListEntry;

namespace {

QPixmap pointLightPicture()
{
    // The ':/' path can be resolved only once its resources are registered, so this call has to
    // come first.
    registerEnvironmentsResources();
    return QPixmap(QStringLiteral(":/Viewer/Environments/Images/PointLight.png"));
}

constexpr double aspectRatio = 1.7777777777777777;
constexpr int minimumMargin = 7;
constexpr int maximumMargin = 12;
constexpr int frameGrowth = 5;
constexpr int nameGap = 8;
const QColor pointLightBackground(64, 64, 64, 255);

} // namespace

EnvironmentListItemDelegate::EnvironmentListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_pointLightPicture(pointLightPicture())
{
}

EnvironmentListItemDelegate::~EnvironmentListItemDelegate() = default;

// The height follows from 16:9 and the margin is a twentieth of the width, held between 7 and 12.
// Width 160 gives height 90 and margin 8; width 400 gives height 225 and a margin cut from 20 to
// 12.
void EnvironmentListItemDelegate::setThumbnailSize(int width)
{
    m_thumbnailSize = QSize(width, static_cast<int>(width / aspectRatio));
    m_margin
        = std::clamp(static_cast<int>(std::lround(width * 0.05)), minimumMargin, maximumMargin);
}

QSize EnvironmentListItemDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // At width 160 the item is 175 wide and the font height plus 109 high. paint() starts the name
    // at 8 + 90 + 8 = 106, so three pixels remain below it.
    return { m_thumbnailSize.width() + 2 * m_margin - 1,
        option.fontMetrics.height() + m_thumbnailSize.height() + m_margin + 11 };
}

// Scales the picture to the full width first and falls back to the full height if that is too
// tall, then centers it. In a 160 by 90 area, a 200 by 100 picture becomes 160 by 80 with 5 pixels
// above, and a square one becomes 90 by 90 with 35 at the left. Both sides of pictureSize must be
// above zero, as they are divisors.
QRect EnvironmentListItemDelegate::fitPicture(const QSize& pictureSize, const QRect& rect)
{
    int width = rect.width();
    int height = pictureSize.height() * width / pictureSize.width();
    if (height > rect.height()) {
        height = rect.height();
        width = pictureSize.width() * height / pictureSize.height();
    }
    return { (rect.width() - width) / 2 + rect.left(), (rect.height() - height) / 2 + rect.top(),
        width, height };
}

void EnvironmentListItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EnvironmentListEntry* entry
        = ViewModel::Environments::entryFromVariant(index.data(Qt::DisplayRole));
    if (!entry || !entry->getDescriptor())
        return;
    const auto& descriptor = *entry->getDescriptor();
    const QRect imageRect(option.rect.topLeft() + QPoint(m_margin, m_margin), m_thumbnailSize);

    const QPixmap* picture = nullptr;
    if (descriptor.isPointLight) {
        painter->fillRect(imageRect, pointLightBackground);
        picture = &m_pointLightPicture;
    } else {
        picture = entry->getThumbnail().get();
    }
    // Keeps a missing or empty picture away from the divisions in fitPicture(); the name and frame
    // are still drawn.
    if (picture && picture->width() >= 1 && picture->height() >= 1) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(fitPicture(picture->size(), imageRect), *picture);
    }

    QRect textRect
        = option.rect.adjusted(m_margin, m_margin + m_thumbnailSize.height() + nameGap, 0, 0);
    textRect.setWidth(m_thumbnailSize.width());
    const QString name
        = descriptor.isPointLight ? tr("Point Light") : QString::fromStdWString(descriptor.name);
    painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
    // Shortened in the middle, so the start and end of a long name stay readable.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
        option.fontMetrics.elidedText(name, Qt::ElideMiddle, m_thumbnailSize.width()));

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected || option.state.testFlag(QStyle::State_MouseOver)) {
        const QColor highlight = option.palette.color(QPalette::Highlight);
        // Keeps the frame's pen, brush and antialiasing from leaking into later painting.
        painter->save();
        painter->setPen(
            QPen(QBrush(selected ? highlight.lighter(150) : highlight, Qt::SolidPattern), 2,
                Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The frame lies 5 pixels outside the picture and its pen adds one more, which fits within
        // the smallest margin of 7.
        painter->drawRoundedRect(
            imageRect.adjusted(-frameGrowth, -frameGrowth, frameGrowth, frameGrowth), 1, 1,
            Qt::AbsoluteSize);
        painter->restore();
    }
}

} // namespace Vistrel::Viewer::View::Environments
