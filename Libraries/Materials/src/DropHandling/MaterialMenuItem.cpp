/*
 * Gives a menu row its kind, its descriptor and a thumbnail that is made on first demand and then
 * kept.
 */
#include <Libraries/Materials/DropHandling/MaterialMenuItem.h>

#include <Libraries/View/Helpers/ScreenHelper.h>

#include <QPixmap>

namespace Libraries::Materials::DropHandling {

MaterialMenuItem::MaterialMenuItem(Kind itemKind, Descriptor::MaterialDescriptorPtr itemDescriptor)
    : kind(itemKind)
    , descriptor(std::move(itemDescriptor))
{
}

MaterialMenuItem::~MaterialMenuItem() = default;

// The first pixmap made is returned for later calls whatever size they ask for. Failure is not
// remembered, so a row without a usable thumbnail is tried again on the next call.
std::shared_ptr<QPixmap> MaterialMenuItem::getThumbnail(int width, int height)
{
    if (thumbnail)
        return thumbnail;
    if (!descriptor)
        return nullptr;
    const Thumbnails::ThumbnailPtr best = descriptor->getBestThumbnail(width, height);
    if (!best)
        return nullptr;
    const auto screen
        = View::Helpers::ScreenHelper::forScreen(View::Helpers::ScreenHelper::initialScreen());
    QPixmap pixmap = best->toPixmap(
        screen->getColorSpace(), lumf::resource::Illuminant(lumf::resource::Illuminant::D65));
    if (!pixmap.isNull())
        thumbnail = std::make_shared<QPixmap>(std::move(pixmap));
    return thumbnail;
}

void registerMaterialMenuItemMetaType()
{
    static const int id = qRegisterMetaType<MaterialMenuItemPtr>(
        "Libraries::Materials::DropHandling::MaterialMenuItemPtr");
    (void)id;
}

} // namespace Libraries::Materials::DropHandling
