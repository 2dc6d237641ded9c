/*
 * Paints one tile of a material list: a thumbnail with badges or an overlay, the name below it and
 * a frame for hover or selection. paint() takes the entry pointer from the display role, derives
 * the thumbnail rectangle from margin and size, and hands it to the helpers, which branch on the
 * descriptor's type. sizeHint() and the painting code share the same margin and offsets, so a
 * change to one needs a matching change to the other. Badge contents are first collected from the
 * material by badgesOf() and then laid out by paintBadges(), filtered by the display options.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListItemDelegate.h>

#include <Libraries/Materials/MaterialListViews/MaterialListResources.h>
#include <Libraries/Materials/MaterialLists/RepresentationTypeText.h>

#include <lumf/resource/RepresentationDescription.h>

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Libraries::Materials::MaterialListViews {

using Descriptor::MaterialDescriptor;
using Descriptor::SingleMaterialDescriptor;
using MaterialLists::MaterialListEntry;
using MaterialLists::MaterialListEntryPtr;

namespace {

const QColor emptyThumbnail(64, 64, 64, 255);
// The low alpha lets the thumbnail under an overlay image show through, merely dimmed.
const QColor veil(80, 80, 80, 80);
const QColor badgeBackground(240, 240, 240, 160);
const QColor badgeText(20, 20, 20, 255);
constexpr int minimumMargin = 7;
constexpr int maximumMargin = 12;

// Halves are rounded away from zero, so 2.5 becomes 3, whereas a plain cast would cut it to 2.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// Serves as the test for a dark colour scheme. Callers use it to shift the highlight colour away
// from the window colour, so that frames stand out on dark and light backgrounds alike.
bool windowDarkerThanHighlight(const QStyleOptionViewItem& option)
{
    return option.palette.color(QPalette::Window).lightness()
        < option.palette.color(QPalette::Highlight).lightness();
}

// Miter joins give wide outlines sharp corners; Qt's default bevel join would cut them off.
QPen framePen(const QColor& color, qreal width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

// Text, coating and spectral state come from the selected representation and keep their defaults
// if there is none or its class is not set. Measurement and approval state belong to the material
// and are filled in either way.
TileBadges badgesOf(const SingleMaterialDescriptor& material)
{
    TileBadges badges;
    if (const auto description = material.getSelectedRepresentationDescription();
        description && description->getRepresentationClass().isSet()) {
        badges.representationText = MaterialLists::getRepresentationTypeText(
            &*description, false, description->anySpatiallyVarying(), true);
        badges.coated = description->isLayered();
        badges.spectral = description->isSpectral();
    }
    badges.measured = !material.getMeasurementSummaries().empty();
    badges.approved = material.getApproved();
    return badges;
}

// The images and icons are loaded once here and reused for every tile, which keeps file access out
// of painting.
MaterialListItemDelegate::MaterialListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_folderImage(loadListImage(QStringLiteral("Folder.png")))
    , m_catalogImage(loadListImage(QStringLiteral("Catalog.png")))
    , m_unsupportedImage(loadListImage(QStringLiteral("Unsupported.png")))
    , m_placeholderImage(loadListImage(QStringLiteral("Placeholder.png")))
    , m_checkerboardImage(loadListImage(QStringLiteral("Checkerboard.png")))
    , m_approvedImage(loadListImage(QStringLiteral("Approved.png")))
    , m_notApprovedImage(loadListImage(QStringLiteral("NotApproved.png")))
    , m_measurementsIcon(loadListIcon(QStringLiteral("MeasurementsIndicator.svg")))
    , m_coatingIcon(loadListIcon(QStringLiteral("CoatingIndicator.svg")))
    , m_spectrumIcon(loadListIcon(QStringLiteral("SpectrumIndicator.svg")))
{
}

MaterialListItemDelegate::~MaterialListItemDelegate() = default;

// During a series of size changes the caller can pass false for the last argument: tiles then take
// the new size at once, while thumbnails are still requested in the last final size and scaled to
// fit. Only fields change here; no layout or repaint is triggered.
void MaterialListItemDelegate::setThumbnailSize(int width, int height, bool final)
{
    m_thumbnailSize = QSize(width, height);
    if (final)
        m_renderedSize = m_thumbnailSize;
    // The margin is 5 percent of the width within fixed limits: width 100 gives 5, raised to 7;
    // width 200 gives 10; width 256 gives 13, lowered to 12.
    m_margin = std::clamp(roundHalfAway(width * 0.05), minimumMargin, maximumMargin);
}

void MaterialListItemDelegate::setThumbnailType(
    const Thumbnails::EThumbnailType& type, const Thumbnails::EThumbnailType& alternative)
{
    // The alternative is used only when no pixmap of the first type is available, and only if it
    // is set.
    m_thumbnailType = type;
    m_alternativeType = alternative;
}

void MaterialListItemDelegate::setThumbnailIlluminant(const lumf::resource::Illuminant& illuminant)
{
    m_illuminant = illuminant;
}

QSize MaterialListItemDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height fits the layout in paintName(): the name starts 8 pixels below the thumbnail, so
    // of the 11 extra pixels 3 remain beyond one line of text. With width 200 and margin 10 the
    // tile is 219 pixels wide.
    return { m_thumbnailSize.width() + 2 * m_margin - 1,
        option.fontMetrics.height() + m_thumbnailSize.height() + m_margin + 11 };
}

void MaterialListItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Indexes whose display data is no entry pointer, or a null one, are left unpainted.
    const QVariant data = index.data(Qt::DisplayRole);
    if (!data.canConvert<MaterialListEntryPtr>())
        return;
    const MaterialListEntryPtr entry = data.value<MaterialListEntryPtr>();
    if (!entry)
        return;
    const QRect thumbnail(option.rect.topLeft() + QPoint(m_margin, m_margin), m_thumbnailSize);
    paintThumbnail(painter, thumbnail, option, entry);
    paintName(painter, option, *entry);
    // An entry without a descriptor gets no frame, which matches the model not letting it be
    // selected. The frame lies 5 pixels outside the thumbnail and therefore relies on the margin
    // being larger than that.
    if (entry->getDescriptor()
        && (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)))
        paintSelectionFrame(painter, thumbnail.adjusted(-5, -5, 5, 5), option);
}

void MaterialListItemDelegate::paintThumbnail(QPainter* painter, const QRect& rect,
    const QStyleOptionViewItem& option, const MaterialListEntryPtr& entry) const
{
    // Requests use the last final size, not the current tile size, so that resizing does not ask
    // for a new pixmap at each step; fitThumbnail() scales what is returned.
    const int width = m_renderedSize.width();
    const int height = m_renderedSize.height();
    const QPixmap* pixmap = entry->getThumbnailPixmap(
        width, height, m_displayColorSpace, m_thumbnailType, m_illuminant);
    if (!pixmap && m_alternativeType.isSet())
        pixmap = entry->getThumbnailPixmap(
            width, height, m_displayColorSpace, m_alternativeType, m_illuminant);

    const MaterialDescriptor* descriptor = entry->getDescriptor().get();
    painter->save();
    // An empty slot shows a dashed frame with the placeholder image inset by 6 pixels, so that the
    // overlay does not cover the frame.
    if (!descriptor) {
        paintDropFrame(painter, rect, option);
        paintOverlay(painter, rect.adjusted(6, 6, -6, -6), m_placeholderImage);
    } else {
        switch (descriptor->getTypeCode()) {
        case MaterialDescriptor::FileSystemFolder:
        case MaterialDescriptor::MaterialCatalog: {
            // The frame stack must be painted first: it fills its interior and returns the smaller
            // rectangle in which the thumbnail, overlay and badges then have to stay.
            const QRect image = paintFrameStack(painter, rect, option);
            fitThumbnail(painter, image, pixmap);
            paintOverlay(painter, image,
                descriptor->getTypeCode() == MaterialDescriptor::FileSystemFolder ? m_folderImage
                                                                                  : m_catalogImage);
            break;
        }
        case MaterialDescriptor::MultiLayeredMaterial: {
            const QRect image = paintFrameStack(painter, rect, option);
            fitThumbnail(painter, image, pixmap);
            paintMaterialBadges(painter, image, option, *entry);
            break;
        }
        case MaterialDescriptor::UnsupportedMaterial:
            fitThumbnail(painter, rect, pixmap);
            paintOverlay(painter, rect, m_unsupportedImage);
            break;
        default:
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The checkerboard has to go under the pixmap, where it shows through transparent
            // parts and beside a pixmap of another aspect ratio. If there is no pixmap, the opaque
            // grey fill covers it.
            if (m_backgroundImage == CheckerboardBackground)
                painter->drawImage(rect, m_checkerboardImage);
            fitThumbnail(painter, rect, pixmap);
            paintMaterialBadges(painter, rect, option, *entry);
            break;
        }
    }
    painter->restore();
}

// Scales the pixmap to the largest size that fits the rectangle without distortion and centres it.
// A missing or zero-width pixmap gives a plain grey area instead.
void MaterialListItemDelegate::fitThumbnail(
    QPainter* painter, const QRect& rect, const QPixmap* pixmap) const
{
    if (!pixmap || pixmap->width() == 0) {
        painter->fillRect(rect, emptyThumbnail);
        return;
    }
    QRect target = rect;
    const double pixmapRatio = double(pixmap->width()) / pixmap->height();
    const double rectRatio = double(rect.width()) / rect.height();
    // A pixmap narrower in proportion than the rectangle uses the full height, any other the full
    // width. For 200 x 100 in 128 x 128 the ratios are 2 and 1, so the height becomes 64 and the
    // top moves down by 32. The min() calls keep rounding from exceeding the rectangle.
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
    painter->drawPixmap(target, *pixmap);
    painter->restore();
}

// Draws two overlapping frames, the rear one up and to the right, and returns the area inside the
// front one. For a 128 x 128 rectangle at the origin each frame is 121 x 121, and the returned
// area is 107 x 107 at (7, 14).
QRect MaterialListItemDelegate::paintFrameStack(
    QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const QColor window = option.palette.color(QPalette::Window);
    const bool dark = windowDarkerThanHighlight(option);
    const QColor front = dark ? highlight.lighter(125) : highlight.darker(125);
    // A factor below 100 reverses these Qt functions: lighter(85) darkens and darker(85) lightens.
    // The rear frame thus moves back towards the window colour and looks further away.
    const QColor back = dark ? front.lighter(85) : front.darker(85);
    const QColor fill = dark ? window.lighter(110) : window.darker(110);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QRectF frame = QRectF(rect).adjusted(7, 0, 0, -7);
    const auto shrunk = [](const QRectF& r, qreal by) { return r.adjusted(by, by, -by, -by); };
    // A pen is centred on its rectangle, so the insets follow from the widths: width 3 at inset
    // 1.5 covers pixels 0 to 3 from the edge, and width 4 at inset 5 covers 3 to 7. That is why
    // the usable area begins at 7.
    painter->setPen(framePen(back, 3));
    painter->drawRect(shrunk(frame, 1.5));
    painter->setPen(framePen(fill, 4));
    painter->drawRect(shrunk(frame, 5));
    frame.translate(-7, 7);
    painter->setPen(framePen(front, 3));
    painter->drawRect(shrunk(frame, 1.5));
    painter->setPen(framePen(fill, 4));
    painter->drawRect(shrunk(frame, 5));
    // Fills the front frame's interior so that the part of the rear frame behind it disappears; it
    // must come after the rear frame is drawn.
    painter->fillRect(shrunk(frame, 5), fill);
    painter->restore();
    return shrunk(frame, 7).toRect();
}

void MaterialListItemDelegate::paintDropFrame(
    QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const QColor color
        = windowDarkerThanHighlight(option) ? highlight.lighter(110) : highlight.darker(110);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(color), 2, Qt::DashLine, Qt::SquareCap, Qt::RoundJoin));
    // The inset of 1 keeps the outer half of the 2 pixel pen inside the rectangle.
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 2, 2);
    painter->restore();
}

void MaterialListItemDelegate::paintSelectionFrame(
    QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    QColor color = highlight;
    // Selection takes precedence over hover: a tile under the mouse that is also selected gets the
    // stronger colour, one that is only hovered keeps the plain highlight.
    if (option.state & QStyle::State_Selected)
        color = windowDarkerThanHighlight(option) ? highlight.lighter(150) : highlight.darker(150);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(color), 2, Qt::SolidLine));
    painter->drawRoundedRect(rect, 1, 1);
    painter->restore();
}

void MaterialListItemDelegate::paintOverlay(
    QPainter* painter, const QRect& rect, const QImage& image) const
{
    // The veil is blended over what has already been painted, so the thumbnail must be drawn
    // before this call. The image is stretched to the rectangle without keeping its proportions.
    painter->fillRect(rect, veil);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(rect, image);
    painter->restore();
}

void MaterialListItemDelegate::paintName(
    QPainter* painter, const QStyleOptionViewItem& option, const MaterialListEntry& entry) const
{
    const QPoint topLeft
        = option.rect.topLeft() + QPoint(m_margin, m_margin + m_thumbnailSize.height() + 8);
    // QRect built from two points includes both corners, hence the minus 1 to make the name
    // exactly as wide as the thumbnail, which is also the width used for eliding.
    const QRect nameRect(
        topLeft, QPoint(topLeft.x() + m_thumbnailSize.width() - 1, option.rect.bottom()));
    painter->save();
    if (!entry.getDescriptor()) {
        painter->setPen(option.palette.color(QPalette::Active, QPalette::PlaceholderText));
        painter->drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, tr("Drop here"));
    } else {
        painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop,
            option.fontMetrics.elidedText(QString::fromStdWString(entry.getDescriptor()->getName()),
                Qt::ElideMiddle, m_thumbnailSize.width()));
    }
    painter->restore();
}

void MaterialListItemDelegate::paintMaterialBadges(QPainter* painter, const QRect& rect,
    const QStyleOptionViewItem& option, const MaterialListEntry& entry) const
{
    // Descriptors that do not describe a single material fail the cast and get no badges.
    if (const auto* material
        = dynamic_cast<const SingleMaterialDescriptor*>(entry.getDescriptor().get()))
        paintBadges(painter, rect, option, badgesOf(*material));
}

void MaterialListItemDelegate::paintIconSquare(
    QPainter* painter, const QRect& square, const QIcon& icon) const
{
    // The background reaches one pixel below the square, because callers place the square one
    // pixel above the lower edge of the thumbnail.
    painter->fillRect(square.adjusted(0, 0, 0, 1), badgeBackground);
    // The icon is requested in device pixels and drawn into the logical square, which keeps it
    // sharp on scaled displays: a side of 16 at ratio 1.5 asks for 24 pixels.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon.pixmap(
        QSize(roundHalfAway(square.width() * ratio), roundHalfAway(square.height() * ratio)),
        QIcon::Normal, QIcon::Off);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(square, pixmap);
    painter->restore();
}

// Lays out the bottom row with the measurement square at the far left and the label at the right,
// with the coating and spectral squares directly before it. These two belong to the label: without
// label text, or with the label switched off, neither is drawn.
void MaterialListItemDelegate::paintBadges(QPainter* painter, const QRect& rect,
    const QStyleOptionViewItem& option, const TileBadges& badges) const
{
    const bool showMeasurements = (m_displayOptions & ShowMeasurementsIndicator) && badges.measured;
    const int indicatorSide = option.fontMetrics.boundingRect(QStringLiteral("M")).height() + 1;

    if ((m_displayOptions & ShowRepresentationLabel) && !badges.representationText.isEmpty()) {
        QRect label = option.fontMetrics.boundingRect(
            rect, Qt::AlignLeft | Qt::AlignTop, badges.representationText);
        label.adjust(0, 0, 8, 1);
        label = label.intersected(rect);
        label.moveRight(rect.right());
        label.moveBottom(rect.bottom() - 1);
        // The strip is the space still free for label and squares. Each square takes its width
        // from the left end, after room for the measurement square has been set aside, so a long
        // label is shortened and not painted over the squares.
        QRect strip = label;
        strip.setLeft(rect.left());
        if (showMeasurements)
            strip.setLeft(strip.left() + indicatorSide + 1);
        const int squareSide = label.height() + 1;
        std::optional<QRect> coating;
        std::optional<QRect> spectrum;
        if (badges.coated) {
            coating = QRect(strip.left(), label.top(), squareSide, label.height());
            strip.setLeft(strip.left() + squareSide);
        }
        if (badges.spectral && (m_displayOptions & ShowSpectralIndicator)) {
            spectrum = QRect(strip.left(), label.top(), squareSide, label.height());
            strip.setLeft(strip.left() + squareSide);
        }
        label = label.intersected(strip);

        painter->save();
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->fillRect(label.adjusted(0, 0, 0, 1), badgeBackground);
        painter->setPen(badgeText);
        painter->drawText(label, Qt::AlignCenter,
            option.fontMetrics.elidedText(
                badges.representationText, Qt::ElideMiddle, label.width()));
        painter->restore();
        // Moves the squares from the strip's start up against the label. For a label starting at
        // 68, with measurement side 12 and square side 16, the squares are first placed at 13 and
        // 29 and the strip then begins at 45; the shift of 23 puts them at 36 and 52. A label that
        // fills the strip gives a shift of 0.
        const int shift = label.left() - strip.left();
        if (coating)
            paintIconSquare(painter, coating->translated(shift, 0), m_coatingIcon);
        if (spectrum)
            paintIconSquare(painter, spectrum->translated(shift, 0), m_spectrumIcon);
    }

    // Approval has three states: without a value no badge appears, otherwise the value selects the
    // approved or the not approved image, drawn unscaled in the top right corner.
    if ((m_displayOptions & ShowApprovalBadge) && badges.approved) {
        const QImage& image = *badges.approved ? m_approvedImage : m_notApprovedImage;
        painter->drawImage(
            QRect(QPoint(rect.right() - image.width() + 1, rect.top()), image.size()), image);
    }

    if (showMeasurements) {
        const QRect square(
            rect.left(), rect.bottom() - 1 - indicatorSide + 1, indicatorSide, indicatorSide);
        paintIconSquare(painter, square, m_measurementsIcon);
    }
}

} // namespace Libraries::Materials::MaterialListViews
