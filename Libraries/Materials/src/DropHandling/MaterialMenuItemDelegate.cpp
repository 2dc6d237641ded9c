/*
 * Draws and measures the rows of the drop menu from the MaterialMenuItem stored in each index.
 * sizeHint and paint rely on the same margins, thumbnail size and texts, so a layout change in one
 * needs the matching change in the other. Material rows show a thumbnail with the name beside it,
 * framed as a stack for catalogs and multi-layered files; All and Cancel leave the thumbnail
 * column empty so that their text lines up with the names.
 */
#include <Libraries/Materials/DropHandling/MaterialMenuItemDelegate.h>

#include <Libraries/Materials/DropHandling/MaterialMenuItem.h>
#include <Libraries/Materials/MaterialListViews/MaterialListResources.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace Libraries::Materials::DropHandling {

namespace {

const QColor emptyThumbnail(64, 64, 64, 255);
const QColor veil(80, 80, 80, 80);

MaterialMenuItemPtr itemOf(const QModelIndex& index)
{
    return index.data(Qt::UserRole).value<MaterialMenuItemPtr>();
}

bool isLayeredFile(const Descriptor::MaterialDescriptor& descriptor)
{
    return descriptor.getTypeCode() == Descriptor::MaterialDescriptor::MultiLayeredMaterial
        || descriptor.getTypeCode() == Descriptor::MaterialDescriptor::LayeredCombinedMaterial;
}

} // namespace

// Scroll bar width and translated texts are taken once here, so later style or language changes do
// not reach them.
MaterialMenuItemDelegate::MaterialMenuItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_scrollBarExtent(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent))
    , m_layeredSuffix(QStringLiteral(" (") + tr("Layered") + QStringLiteral(")"))
    , m_allText(tr("All"))
    , m_cancelText(tr("Cancel"))
    , m_catalogImage(MaterialListViews::loadListImage(QStringLiteral("Catalog.png")))
{
}

MaterialMenuItemDelegate::~MaterialMenuItemDelegate() = default;

// Draws two overlapping frames and returns the free area inside the front one. A 60x60 rect at (0,
// 0) gives a back frame of 55x55 at (5, 0), a front frame of 55x55 at (0, 5) and a returned area
// of 45x45 at (5, 10).
QRect MaterialMenuItemDelegate::paintFrameStack(QPainter* painter, const QRect& rect,
    bool highlighted, const QStyleOptionViewItem& option) const
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const QColor front = highlighted ? highlight.lighter(150) : highlight.lighter(125);
    const QColor fill = highlighted ? highlight : option.palette.color(QPalette::Window);
    // A factor below 100 makes lighter() darken, so the back frame is dimmer than the front one.
    const QColor back = front.lighter(85);
    const auto pen = [](const QColor& color, int width) {
        return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QRect frame = rect.adjusted(5, 0, 0, -5);
    const auto inner = [](const QRect& r) { return r.adjusted(3, 3, -4, -4); };
    painter->setPen(pen(back, 2));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->setPen(pen(fill, 3));
    painter->drawRect(inner(frame));
    // The front frame comes second because it has to cover part of the back one.
    frame.translate(-5, 5);
    painter->setPen(pen(front, 2));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->setPen(pen(fill, 3));
    painter->drawRect(inner(frame));
    painter->fillRect(inner(frame), fill);
    painter->restore();
    return frame.adjusted(5, 5, -5, -5);
}

void MaterialMenuItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MaterialMenuItemPtr item = itemOf(index);
    if (!item)
        return;
    // Hovering highlights like selection, but a separator stays plain because it cannot be chosen.
    const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    if (highlighted && item->kind != MaterialMenuItem::Separator)
        painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));

    switch (item->kind) {
    case MaterialMenuItem::Material: {
        if (!item->descriptor)
            return;
        const QRect icon(
            option.rect.topLeft() + QPoint(margin, margin), QSize(thumbnailSize, thumbnailSize));
        const auto thumbnail = item->getThumbnail(thumbnailSize, thumbnailSize);
        const auto drawThumbnail = [&](const QRect& target) {
            // An absent or zero-width pixmap is replaced by a grey square instead of being drawn.
            if (!thumbnail || thumbnail->width() == 0) {
                painter->fillRect(target, emptyThumbnail);
                return;
            }
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawPixmap(target, *thumbnail);
            painter->restore();
        };
        const std::int32_t type = item->descriptor->getTypeCode();
        if (type == Descriptor::MaterialDescriptor::MaterialCatalog) {
            const QRect image = paintFrameStack(painter, icon, highlighted, option);
            drawThumbnail(image);
            // The order matters: the translucent veil dims the thumbnail, and the catalog image
            // goes on top undimmed.
            painter->fillRect(image, veil);
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(image, m_catalogImage);
            painter->restore();
        } else if (type == Descriptor::MaterialDescriptor::MultiLayeredMaterial) {
            drawThumbnail(paintFrameStack(painter, icon, highlighted, option));
        } else {
            drawThumbnail(icon);
        }
        QString text = QString::fromStdWString(item->descriptor->getName());
        // sizeHint adds the same suffix; measured without it, the row could come out too narrow
        // and the name be elided.
        if (isLayeredFile(*item->descriptor))
            text += m_layeredSuffix;
        const QRect textRect
            = option.rect.adjusted(margin + spacing + thumbnailSize, 0, -(spacing - 1), 0);
        // The menu width is capped in MaterialMenu::placeMenu, so long names are shortened in the
        // middle, which keeps their start and end readable.
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(text, Qt::ElideMiddle, textRect.width()));
        break;
    }
    case MaterialMenuItem::All:
    case MaterialMenuItem::Cancel:
        painter->drawText(option.rect.adjusted(margin + spacing + thumbnailSize, 0, 0, 0),
            Qt::AlignLeft | Qt::AlignVCenter,
            item->kind == MaterialMenuItem::All ? m_allText : m_cancelText);
        break;
    case MaterialMenuItem::Separator: {
        const int y = option.rect.top() + separatorHeight / 2;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
        painter->restore();
        break;
    }
    }
}

QSize MaterialMenuItemDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MaterialMenuItemPtr item = itemOf(index);
    if (!item)
        return {};
    switch (item->kind) {
    case MaterialMenuItem::Material: {
        if (!item->descriptor)
            return {};
        int textWidth = option.fontMetrics.horizontalAdvance(
            QString::fromStdWString(item->descriptor->getName()));
        if (isLayeredFile(*item->descriptor))
            textWidth += option.fontMetrics.horizontalAdvance(m_layeredSuffix);
        // Room for a vertical scroll bar is included. paint takes margin + spacing + thumbnailSize
        // off the left and spacing - 1 off the right, which leaves m_scrollBarExtent + textWidth +
        // 1 pixels; with the bar shown, the name still fits with one pixel spare.
        return { m_scrollBarExtent + 2 * spacing + thumbnailSize + margin + textWidth,
            thumbnailSize + 2 * margin };
    }
    case MaterialMenuItem::All:
    case MaterialMenuItem::Cancel: {
        const QString& text = item->kind == MaterialMenuItem::All ? m_allText : m_cancelText;
        return { m_scrollBarExtent + margin + thumbnailSize
                + option.fontMetrics.horizontalAdvance(text) + 2 * spacing,
            option.fontMetrics.height() + 2 * textMargin };
    }
    case MaterialMenuItem::Separator:
        // Width 1 keeps a separator from widening the menu.
        return { 1, separatorHeight };
    }
    return {};
}

} // namespace Libraries::Materials::DropHandling
