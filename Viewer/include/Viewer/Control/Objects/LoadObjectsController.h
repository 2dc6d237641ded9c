#pragma once

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Viewer/Control/ListingController.h>
#include <Viewer/Control/ThumbnailLookup.h>

namespace Vistrel::Viewer::Control::Objects {

/// Lists a folder's OBJ files (".obj" in any case) as scene object
/// descriptors named after the file's stem, each with a 256 x 256 thumbnail
/// from its side-car picture, the cache "Cache/Thumbnails/Objects" of the
/// user's application data, or rendered (and then cached). A thumbnail
/// that cannot be made gives a message and the object is listed without
/// one; a file gone before its turn gives a file-not-found message and no
/// entry.
class LoadObjectsController final
    : public ListingController<Libraries::Scenes::Descriptor::SceneObjectDescriptor> {
public:
    LoadObjectsController(std::filesystem::path path, std::shared_ptr<Signals> signalsOfControl,
        std::shared_ptr<BatchClock> clock);
    ~LoadObjectsController() override;

private:
    void listFile(const std::filesystem::path& file) override;

    DescriptorPtr createObjectDescriptor(const std::filesystem::path& file);
    BitmapPtr createObjectThumbnail(const std::filesystem::path& file);
};

} // namespace Vistrel::Viewer::Control::Objects
