/*
 * Round-trips one scene of six materials through a scene file and checks each against the values
 * it was given. The scene is written with the built-in classes registered, then the two legacy
 * kinds are registered again with makers that hand out a fake decoder, and a second scene loads
 * the file. Loaded materials are matched by position, so the order of adding and the order of
 * expectations must agree. The class registry is shared by the whole process, which is why it is
 * cleared at both ends.
 */
#include "FakeLegacyDecoder.h"
#include "ScratchFolder.h"
#include "TemporaryFolderOverride.h"

#include <miravel/mview/BTFMaterial.h>
#include <miravel/mview/DielectricMaterial.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace MIRAVEL::mview {
namespace {

// Every built-in class written into a scene file comes back as itself with
// its own values, found through its registry key.
TEST(BuiltInMaterialsInSceneFiles, EachClassComesBackAsItselfWithItsValues)
{
    const test::ScratchFolder folder;
    // Declared after the folder, so the override ends before the folder object it points into is
    // destroyed.
    const test::TemporaryFolderOverride temporary(folder.path());
    MaterialClassRegistry::instance().clear();
    registerMaterialClasses();

    Scene scene;
    auto emitter = DiffuseEmitterMaterial::create();
    emitter->setName(L"Lamp");
    emitter->emissionGamma = 2.2f;
    auto wall = BoothWallMaterial::create();
    wall->setName(L"Wall");
    wall->emissionOffset = { 0.25f, 0.5f };
    auto glass = DielectricMaterial::create();
    glass->setName(L"Glass");
    glass->ior = { 1.5f, 1.52f, 1.54f };
    auto floor = QuadDropShadowMaterial::create();
    floor->setName(L"Floor");
    floor->maxShadow = 0.6f;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loads below open it.
    std::ofstream(folder.path() / "layer.btf", std::ios::binary) << "FAKE";
    auto state = std::make_shared<test::FakeLegacyState>();
    auto layer = std::make_shared<SimpleTransparentBTFMaterial>();
    layer->setDecoderCandidates(test::fakeCandidates(state));
    // No name is set on this material, yet "layer.btf" is expected after loading: the name comes
    // from the file. The fabric below gets its own name after its load for the same reason.
    layer->load((folder.path() / "layer.btf").wstring());
    layer->transIor = 1.7f;
    auto btf = std::make_shared<BTFMaterial>();
    btf->setDecoderCandidates(test::fakeCandidates(state));
    btf->load((folder.path() / "layer.btf").wstring());
    btf->setName(L"Fabric");
    // The order here is the order in which the expectations are listed further down; change both
    // together.
    for (const std::shared_ptr<Material>& material :
        std::initializer_list<std::shared_ptr<Material>> {
            emitter, wall, glass, floor, layer, btf })
        scene.addMaterial(material);
    SceneInfo info;
    SceneFile::write(scene, folder.path() / "scene.mvs", info, nullptr);

    // The legacy kinds read their embedded files with the legacy decoders,
    // which know nothing of the fake format: register the fake's makers.
    MaterialClassRegistry::instance().registerClass("BTF", L"BTF", typeid(BTFMaterial), [state] {
        // The decoder candidates go in before the material is handed out, since reading its block
        // already needs a decoder. The lambda holds the fake state by shared pointer, which keeps
        // it alive as long as the registration.
        auto* material = new BTFMaterial();
        material->setDecoderCandidates(test::fakeCandidates(state));
        return material;
    });
    MaterialClassRegistry::instance().registerClass(
        "TranspBTF", L"Transparent BTF", typeid(SimpleTransparentBTFMaterial), [state] {
            auto* material = new SimpleTransparentBTFMaterial();
            material->setDecoderCandidates(test::fakeCandidates(state));
            return material;
        });
    Scene back;
    SceneInfo backInfo;
    back.load(folder.path() / "scene.mvs", backInfo, nullptr, 0);
    const auto& materials = back.getMaterials().getMaterials();
    // Must stop the test on a mismatch: the loop below indexes the six expectations by material
    // position.
    ASSERT_EQ(materials.size(), 6u);
    struct Expected {
        std::wstring name;
        std::function<bool(const Material&)> check;
    };
    const Expected expected[] = {
        { L"Lamp",
            [](const Material& m) {
                const auto* e = dynamic_cast<const DiffuseEmitterMaterial*>(&m);
                // The cast alone would also accept a derived class, so typeid demands the exact
                // one. Comparing floats with == is fine because the value should return unchanged,
                // not recomputed.
                return e && typeid(m) == typeid(DiffuseEmitterMaterial) && e->emissionGamma == 2.2f;
            } },
        { L"Wall",
            [](const Material& m) {
                const auto* w = dynamic_cast<const BoothWallMaterial*>(&m);
                return w && w->emissionOffset == std::array<float, 2> { 0.25f, 0.5f };
            } },
        { L"Glass",
            [](const Material& m) {
                const auto* g = dynamic_cast<const DielectricMaterial*>(&m);
                return g && g->ior == std::vector<float> { 1.5f, 1.52f, 1.54f };
            } },
        { L"Floor",
            [](const Material& m) {
                const auto* f = dynamic_cast<const QuadDropShadowMaterial*>(&m);
                return f && f->maxShadow == 0.6f;
            } },
        { L"layer.btf",
            [](const Material& m) {
                const auto* l = dynamic_cast<const SimpleTransparentBTFMaterial*>(&m);
                // Owning a temporary file shows that the embedded layer file was unpacked on
                // loading instead of being read from its old path.
                return l && l->transIor == 1.7f && l->ownsTemporaryFile();
            } },
        { L"Fabric",
            [](const Material& m) {
                // The type test comes first and short-circuits, which makes the static_cast valid.
                return typeid(m) == typeid(BTFMaterial)
                    && static_cast<const BTFMaterial&>(m).getDecoder() != nullptr;
            } },
    };
    for (std::size_t i = 0; i < materials.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(materials[i]->getName(), expected[i].name);
        EXPECT_TRUE(expected[i].check(*materials[i]));
    }
    back.clear(false);
    // Drops the makers that hold the fake state, so that later tests in the process do not get
    // fake decoders.
    MaterialClassRegistry::instance().clear();
}

} // namespace
} // namespace MIRAVEL::mview
