/*
 * Paints one tile of a thumbnail list: a frame, the object's picture fitted inside it, the elided
 * name below, and an outline for selection or hover. Painting reads the entry from the model's
 * display role, and the size hint reserves the room that painting then uses. Both depend on the
 * same thumbnail size and margin, which change together, so a view has to lay out its items again
 * after a new size is set.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListItemDelegate.h>

#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <miravel/mview/SceneObject.h>

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Libraries::Scenes::ObjectListViews {

using ObjectLists::SceneObjectListEntry;

namespace {

constexpr int minimumMargin = 7;
constexpr int maximumMargin = 12;
constexpr int framePenWidth = 3;
// The outline pen is 2 wide, so the outline reaches 5 + 1 = 6 pixels beyond the frame. That fits
// the smallest margin of 7, and also the margin less one that sizeHint leaves on the right.
constexpr int outlineGrowth = 5;
constexpr int nameGap = 8;

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

int marginFor(int width)
{
    // Five percent of the width, kept within the limits: 100 gives 5 and is raised to 7, 200 gives
    // 10, and 300 gives 15 and is lowered to 12.
    return std::clamp(roundHalfAway(width * 0.05), minimumMargin, maximumMargin);
}

bool isDimmed(const SceneObjectListEntry& entry, bool dimHiddenObjects)
{
    if (!dimHiddenObjects)
        return false;
    const auto& descriptor = entry.getDescriptor();
    // With dimming on, an entry that lacks a descriptor or a scene object counts as hidden too.
    return !(descriptor && descriptor->sceneObject && descriptor->sceneObject->visible);
}

} // namespace

// The margin is computed from the default thumbnail size, so m_thumbnailSize has to be declared
// ahead of m_margin in the class.
SceneObjectListItemDelegate::SceneObjectListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_margin(marginFor(m_thumbnailSize.width()))
{
}

SceneObjectListItemDelegate::~SceneObjectListItemDelegate() = default;

void SceneObjectListItemDelegate::setThumbnailSize(int width, int height)
{
    m_thumbnailSize = QSize(width, height);
    m_margin = marginFor(width);
}

QSize SceneObjectListItemDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The 11 covers nameGap plus 3 pixels below the name. A change to the vertical layout in paint
    // has to be matched here, or names get cut off or tiles drift apart.
    return { m_thumbnailSize.width() + 2 * m_margin - 1,
        option.fontMetrics.height() + m_thumbnailSize.height() + m_margin + 11 };
}

void SceneObjectListItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SceneObjectListEntry* entry = ObjectLists::entryFromVariant(index.data(Qt::DisplayRole));
    if (!entry)
        return;
    const bool dimmed = isDimmed(*entry, m_dimHiddenObjects);
    // The margin is applied at the left and top only; the space at the right and bottom comes from
    // the size hint.
    const QRect frame(option.rect.topLeft() + QPoint(m_margin, m_margin), m_thumbnailSize);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option.palette.color(dimmed ? QPalette::Shadow : QPalette::Highlight),
        framePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // The line is centred on the path: moved in by half its width it stays
    // inside the frame rectangle.
    const double half = framePenWidth / 2.0;
    painter->drawRect(QRectF(frame).adjusted(half, half, -half, -half));
    painter->restore();

    const std::shared_ptr<QPixmap>& thumbnail = entry->getThumbnail();
    // The picture gets the area inside the frame line, so a 128 pixel frame leaves it 122 pixels.
    drawThumbnail(painter,
        frame.adjusted(framePenWidth, framePenWidth, -framePenWidth, -framePenWidth), dimmed,
        thumbnail.get());

    if (entry->getDescriptor()) {
        // Only the left and top edges move here; the width is then set to that of the thumbnail,
        // which is also the limit for eliding.
        QRect textRect
            = option.rect.adjusted(m_margin, m_margin + m_thumbnailSize.height() + nameGap, 0, 0);
        textRect.setWidth(m_thumbnailSize.width());
        const QString name
            = option.fontMetrics.elidedText(QString::fromStdWString(entry->getDescriptor()->name),
                Qt::ElideMiddle, m_thumbnailSize.width());
        QPalette palette = option.palette;
        // palette.color(role) reads from the current group, so switching the group is what greys
        // the name of a dimmed entry.
        palette.setCurrentColorGroup(dimmed ? QPalette::Disabled : QPalette::Active);
        painter->save();
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, name);
        painter->restore();
    }

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected || option.state.testFlag(QStyle::State_MouseOver)) {
        const QColor highlight = option.palette.color(QPalette::Highlight);
        painter->save();
        // Selection takes precedence over hover: a selected tile keeps the lighter colour under
        // the mouse.
        painter->setPen(QPen(selected ? highlight.lighter(150) : highlight, 2, Qt::SolidLine,
            Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawRoundedRect(
            frame.adjusted(-outlineGrowth, -outlineGrowth, outlineGrowth, outlineGrowth), 1, 1,
            Qt::AbsoluteSize);
        painter->restore();
    }
}

void SceneObjectListItemDelegate::drawThumbnail(
    QPainter* painter, const QRect& rect, bool dimmed, const QPixmap* pixmap)
{
    if (!pixmap || pixmap->width() <= 0)
        return;
    QRect target = rect;
    const double pixmapRatio = double(pixmap->width()) / pixmap->height();
    const double rectRatio = double(rect.width()) / rect.height();
    // Scales the picture to fit and centres it along the axis with room to spare. In a 122 by 122
    // area a 64 by 128 picture is the narrower one: its width becomes 122 / 128 * 64 = 61 and it
    // starts (122 - 61) / 2 = 30 pixels in. A 256 by 128 picture takes the other branch and gets
    // the same numbers vertically.
    if (pixmapRatio < rectRatio) {
        const int width = std::min(rect.width(),
            roundHalfAway(double(rect.height()) / pixmap->height() * pixmap->width()));
        target = QRect(rect.left() + (rect.width() - width) / 2, rect.top(), width, rect.height());
    } else {
        const int height = std::min(rect.height(),
            roundHalfAway(double(rect.width()) / pixmap->width() * pixmap->height()));
        target
            = QRect(rect.left(), rect.top() + (rect.height() - height) / 2, rect.width(), height);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Overlay blends the picture with the background already painted, so a dimmed thumbnail
    // depends on what lies beneath it.
    if (dimmed)
        painter->setCompositionMode(QPainter::CompositionMode_Overlay);
    painter->drawPixmap(target, *pixmap);
    painter->restore();
}

} // namespace Libraries::Scenes::ObjectListViews
