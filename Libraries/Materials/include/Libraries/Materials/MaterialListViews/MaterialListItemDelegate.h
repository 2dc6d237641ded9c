#pragma once

#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>
#include <Libraries/Materials/Thumbnails/ThumbnailTypes.h>

#include <lumf/resource/ColorSpecEnumerations.h>

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

namespace Libraries::Materials::Descriptor {
class SingleMaterialDescriptor;
}

namespace Libraries::Materials::MaterialListViews {

enum BackgroundImageType { NoBackgroundImage = 0, CheckerboardBackground = 1 };

/// What the small badges of a single material's tile show.
struct TileBadges {
    /// The short representation type text; empty: no label.
    QString representationText;
    bool coated = false;
    bool spectral = false;
    bool measured = false;
    std::optional<bool> approved;
};

/// The badges of a single material: its selected representation's type
/// text (spatial variation stated), coating (a layered representation) and
/// spectral flags, whether it has measurement records, its approval.
TileBadges badgesOf(const Descriptor::SingleMaterialDescriptor& material);

/// Paints the tiles of the material list view: the thumbnail, framed and
/// veiled by kind, badges for representation type, approval and
/// measurements, and the name below. Thumbnails are converted through the
/// display encoding of the view's screen; without one they show as grey.
class MaterialListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EncodingPtr = std::shared_ptr<const lumf::resource::ColorSpaceNonlinear>;

    enum DisplayOption {
        ShowRepresentationLabel = 1,
        ShowApprovalBadge = 2,
        ShowMeasurementsIndicator = 4,
        ShowSpectralIndicator = 8,
    };

    explicit MaterialListItemDelegate(QObject* parent);
    ~MaterialListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    virtual void paintThumbnail(QPainter* painter, const QRect& rect,
        const QStyleOptionViewItem& option, const MaterialLists::MaterialListEntryPtr& entry) const;

    /// The tiles take (width, height) at once; with `final` thumbnails are
    /// also requested at that size (else the last final size is scaled).
    void setThumbnailSize(int width, int height, bool final);
    void setThumbnailType(const Thumbnails::EThumbnailType& type,
        const Thumbnails::EThumbnailType& alternative = Thumbnails::EThumbnailType());
    void setThumbnailIlluminant(const lumf::resource::Illuminant& illuminant);
    void setBackgroundImage(BackgroundImageType image) { m_backgroundImage = image; }
    BackgroundImageType getBackgroundImage() const noexcept { return m_backgroundImage; }
    void setDisplayColorSpace(EncodingPtr colorSpace)
    {
        m_displayColorSpace = std::move(colorSpace);
    }
    const EncodingPtr& getDisplayColorSpace() const noexcept { return m_displayColorSpace; }

    QSize getThumbnailSize() const noexcept { return m_thumbnailSize; }
    int getMargin() const noexcept { return m_margin; }

    /// The badges within `rect`, as a single material's tile shows them.
    void paintBadges(QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option,
        const TileBadges& badges) const;

private:
    enum Overlay { FolderOverlay, CatalogOverlay, UnsupportedOverlay, PlaceholderOverlay };

    void paintName(QPainter* painter, const QStyleOptionViewItem& option,
        const MaterialLists::MaterialListEntry& entry) const;
    void fitThumbnail(QPainter* painter, const QRect& rect, const QPixmap* pixmap) const;
    QRect paintFrameStack(
        QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const;
    void paintDropFrame(
        QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const;
    void paintSelectionFrame(
        QPainter* painter, const QRect& rect, const QStyleOptionViewItem& option) const;
    void paintOverlay(QPainter* painter, const QRect& rect, const QImage& image) const;
    void paintIconSquare(QPainter* painter, const QRect& square, const QIcon& icon) const;
    void paintMaterialBadges(QPainter* painter, const QRect& rect,
        const QStyleOptionViewItem& option, const MaterialLists::MaterialListEntry& entry) const;

    EncodingPtr m_displayColorSpace;
    QSize m_thumbnailSize { 178, 178 };
    QSize m_renderedSize { 178, 178 };
    int m_margin = 9;
    Thumbnails::EThumbnailType m_thumbnailType { Thumbnails::EThumbnailType::Default };
    Thumbnails::EThumbnailType m_alternativeType;
    lumf::resource::Illuminant m_illuminant { lumf::resource::Illuminant::D65 };
    int m_displayOptions = ShowRepresentationLabel | ShowApprovalBadge | ShowMeasurementsIndicator
        | ShowSpectralIndicator;
    BackgroundImageType m_backgroundImage = NoBackgroundImage;
    QImage m_folderImage;
    QImage m_catalogImage;
    QImage m_unsupportedImage;
    QImage m_placeholderImage;
    QImage m_checkerboardImage;
    QImage m_approvedImage;
    QImage m_notApprovedImage;
    QIcon m_measurementsIcon;
    QIcon m_coatingIcon;
    QIcon m_spectrumIcon;
};

} // namespace Libraries::Materials::MaterialListViews
