/*
 * Builds the input files the view and view-model tests start from. Boxes are written as OBJ text,
 * read back through the mesh loader, given their names and materials and put into a scene, which
 * the scene writer then saves as the data root's default scene. Calling it again for the same root
 * replaces that scene.
 */
#include "SceneFiles.h"

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <fstream>
#include <map>
#include <memory>

namespace viewer_test {

namespace fs = std::filesystem;

namespace {

std::shared_ptr<MIRAVEL::mview::DiffuseMaterial> diffuse(const std::wstring& name)
{
    auto material = MIRAVEL::mview::DiffuseMaterial::create();
    material->setName(name);
    return material;
}

} // namespace

fs::path writeBox(const fs::path& folder, const std::string& name)
{
    const fs::path path = folder / (name + ".obj");
    std::ofstream obj(path);
    // Bits 0, 1 and 2 of i choose the signs of x, y and z. For i = 5 the line is "v 1 -1 1", which
    // the faces below call vertex 6, since OBJ counts from 1.
    for (int i = 0; i < 8; ++i)
        obj << "v " << (i & 1 ? 1 : -1) << ' ' << (i & 2 ? 1 : -1) << ' ' << (i & 4 ? 1 : -1)
            << '\n';
    obj << "f 1 2 4\nf 1 4 3\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 4 8\nf 3 8 7\n"
           "f 1 3 7\nf 1 7 5\nf 2 4 8\nf 2 8 6\n";
    return path;
}

void writeDefaultScene(const fs::path& root, const std::vector<std::wstring>& objectMaterials,
    const std::vector<std::wstring>& unwornMaterials)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = MIRAVEL::utils::Texture<float>(8, 4, 1, 3);
    scene->setEnvironmentMap(picture, L"Sky.exr");
    std::map<std::wstring, std::shared_ptr<MIRAVEL::mview::DiffuseMaterial>> materials;
    for (std::size_t i = 0; i < objectMaterials.size(); ++i) {
        // The same box file is rewritten and loaded for every object, so each gets a mesh object
        // of its own.
        auto object = MIRAVEL::mview::loadTriangleMeshObjects(writeBox(root, "box")).at(0);
        object->setName(std::to_wstring(i + 1));
        const std::wstring& name = objectMaterials[i];
        if (!name.empty()) {
            // Boxes given the same name share one material, which is added to the scene only once.
            if (!materials.count(name)) {
                materials[name] = diffuse(name);
                scene->addMaterial(materials[name]);
            }
            object->material = materials[name];
        }
        scene->addObject(object);
    }
    for (const std::wstring& name : unwornMaterials)
        scene->addMaterial(diffuse(name));
    auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    descriptor->setScene(scene);
    fs::create_directories(root / "Data/Scenes");
    Libraries::Scenes::saveSceneFile(root / "Data/Scenes/Default Scene.mvs", descriptor,
        Libraries::Scenes::Descriptor::SceneSyncParameters {});
}

} // namespace viewer_test
