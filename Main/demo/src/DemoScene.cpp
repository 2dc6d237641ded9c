#include "Demo/DemoData.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <stdexcept>

namespace Vistrel::Demo {

void writeScene(const std::filesystem::path& path, const std::filesystem::path& spherePath)
{
    namespace mview = MIRAVEL::mview;
    // Materials are written under the key their class is registered with.
    mview::registerMaterialClasses();
    auto objects = mview::loadTriangleMeshObjects(spherePath);
    if (objects.empty())
        throw std::runtime_error("The demo sphere " + spherePath.string() + " holds no mesh");

    mview::Scene scene;
    scene.setDisplayName(L"Demo Scene");
    auto material = mview::DiffuseMaterial::create();
    material->setName(L"Default");
    material->isDefault = true;
    scene.addMaterial(material);
    for (auto& object : objects) {
        object->material = material;
        // A texture coordinate of 1 spans 160 mm of material: the 40 mm
        // checker repeats four times around the sphere, so its cells read
        // clearly instead of one cell filling the view.
        object->setTextureScale(160.0f);
        scene.addObject(object);
    }
    // Neither camera nor environment is stored: the view frames the scene
    // and the scene loader adds the configured default environment.
    mview::SceneFile::write(scene, path, mview::SceneInfo(), nullptr);
}

} // namespace Vistrel::Demo
