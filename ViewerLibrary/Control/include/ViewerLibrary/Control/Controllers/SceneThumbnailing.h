#pragma once

#include <functional>
#include <memory>

namespace Libraries::Basics::Images {
class Bitmap;
}
namespace Libraries::Materials::Thumbnails {
class Thumbnail;
}
namespace MIRAVEL::mview {
class Material;
class SceneObject;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::Control::Controllers {

/// How scene jobs make the pictures of the lists: object thumbnails and
/// material "Default" thumbnails. By default both render through an
/// offscreen renderer of their own (GL, a Qt GUI application alive); tests
/// replace them.
struct SceneThumbnailing {
    using ObjectThumbnailMaker = std::function<std::shared_ptr<Libraries::Basics::Images::Bitmap>(
        const std::shared_ptr<MIRAVEL::mview::SceneObject>&)>;
    using MaterialThumbnailMaker
        = std::function<std::shared_ptr<Libraries::Materials::Thumbnails::Thumbnail>(
            const std::shared_ptr<MIRAVEL::mview::Material>&)>;

    ObjectThumbnailMaker objectThumbnail = renderedObjectThumbnail();
    MaterialThumbnailMaker materialThumbnail = renderedMaterialThumbnail();

    static ObjectThumbnailMaker renderedObjectThumbnail();
    static MaterialThumbnailMaker renderedMaterialThumbnail();
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
