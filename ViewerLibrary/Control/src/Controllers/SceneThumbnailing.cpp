/*
 * Supplies the standard thumbnail makers as callables, one for scene objects and one for
 * materials. Rendering happens when a callable is invoked, not when it is fetched. The lambdas
 * capture nothing, so copies stay valid wherever they are kept.
 */
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>

#include <Libraries/Materials/Thumbnails/MaterialThumbnail.h>
#include <Libraries/Scenes/Thumbnails/ObjectThumbnail.h>

namespace Libraries::ViewerLibrary::Control::Controllers {

SceneThumbnailing::ObjectThumbnailMaker SceneThumbnailing::renderedObjectThumbnail()
{
    return [](const std::shared_ptr<MIRAVEL::mview::SceneObject>& object) {
        return Libraries::Scenes::Thumbnails::renderObjectThumbnail(object);
    };
}

SceneThumbnailing::MaterialThumbnailMaker SceneThumbnailing::renderedMaterialThumbnail()
{
    return [](const std::shared_ptr<MIRAVEL::mview::Material>& material) {
        return Libraries::Materials::Thumbnails::createThumbnail(material);
    };
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
