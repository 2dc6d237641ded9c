// The edit view-model's list rebuilds on a scene of 2,000 box objects:
// - removeSelectedObjects with every second row selected (1,000 rows), which
//   removes the rows, merges the object descriptors and rebuilds the
//   renderer's object collection (target: under 50 ms);
// - updateSceneMaterials with 100 listed materials worn round-robin by the
//   2,000 objects, which merges the material descriptors and rebuilds the
//   renderer's material collection;
// each against the same rebuild written here with hash sets over plain
// vectors and the same renderer scene calls (target: at most 3 times). The
// removal also shows the object list's own share, alone and watched by a
// receiver (then it takes the rows out one at a time, announcing each).
// Prints the times and ratios. Needs no display.
// Usage: viewer-scene-lists-bench

#include <BenchTiming.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Monitoring/DataMonitor.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
using MIRAVEL::mview::Material;
using MIRAVEL::mview::Scene;
using MIRAVEL::mview::SceneObject;

constexpr int kObjects = 2000;
constexpr int kMaterials = 100;
constexpr int kRepetitions = 7;

std::shared_ptr<SceneObject> makeBox(int index)
{
    const float x = static_cast<float>(index % 50) * 3.0f;
    const float z = static_cast<float>(index / 50) * 3.0f;
    std::vector<float> corners;
    for (int corner = 0; corner < 8; ++corner) {
        corners.push_back(x + ((corner & 1) ? 1.0f : -1.0f));
        corners.push_back((corner & 2) ? 1.0f : -1.0f);
        corners.push_back(z + ((corner & 4) ? 1.0f : -1.0f));
    }
    std::vector<std::uint32_t> triangles { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2,
        6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    return std::make_shared<MIRAVEL::mview::TriangleMeshObject>(
        std::move(corners), std::move(triangles));
}

/// The objects and materials every run starts from; objects wear the
/// materials round-robin.
struct Content {
    std::vector<SceneObjectDescriptorPtr> objects;
    std::vector<MaterialDescriptorPtr> materials;

    Content()
    {
        for (int i = 0; i < kMaterials; ++i) {
            auto descriptor = std::make_shared<SingleMaterialDescriptor>();
            auto material = MIRAVEL::mview::DiffuseMaterial::create();
            material->setName(L"M" + std::to_wstring(i));
            descriptor->setMaterialData(material);
            materials.push_back(descriptor);
        }
        for (int i = 0; i < kObjects; ++i) {
            auto descriptor = std::make_shared<SceneObjectDescriptor>();
            descriptor->name = L"O" + std::to_wstring(i);
            descriptor->sceneObject = makeBox(i);
            descriptor->sceneObject->material
                = static_cast<SingleMaterialDescriptor&>(*materials[i % kMaterials])
                      .getMaterialData();
            objects.push_back(descriptor);
        }
    }

    /// A new renderer scene holding the content, filled through the
    /// collections (no bounds update per object).
    std::shared_ptr<Scene> scene() const
    {
        auto result = std::make_shared<Scene>();
        const std::lock_guard lock(result->getMutex());
        for (const auto& object : objects)
            result->getObjects().add(object->sceneObject);
        for (const auto& material : materials)
            result->getMaterials().add(
                static_cast<SingleMaterialDescriptor&>(*material).getMaterialData());
        return result;
    }
};

/// The view-model with the content installed through the scene control's
/// result signal, as the application gets it.
class Installed {
public:
    explicit Installed(const Content& content)
        : m_viewModel(&m_control, nullptr, {})
    {
        auto data = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
        data->setScene(content.scene());
        bool loaded = false;
        QObject::connect(
            &m_viewModel, &SceneRenderingEditViewModel::sceneLoaded, [&loaded] { loaded = true; });
        std::thread([&] {
            m_control.sceneDataLoaded()(data,
                std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>(
                    content.objects),
                std::make_shared<std::vector<MaterialDescriptorPtr>>(content.materials));
        }).join();
        while (!loaded)
            QCoreApplication::processEvents();
    }
    SceneRenderingEditViewModel& viewModel() { return m_viewModel; }

private:
    Libraries::ViewerLibrary::Control::ScenesControl m_control;
    SceneRenderingEditViewModel m_viewModel;
};

template <typename Run> double seconds(Run&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- the hash-set rebuilds ---------------------------------------------------

/// Rows, descriptors and the renderer's object collection after removing
/// the selected rows.
void removeSelectedWithHashSets(std::vector<SceneObjectDescriptorPtr>& rows,
    const std::vector<SceneObjectDescriptorPtr>& selected,
    std::vector<SceneObjectDescriptorPtr>& descriptors, Scene& scene)
{
    const std::unordered_set<const SceneObjectDescriptor*> selectedSet = [&] {
        std::unordered_set<const SceneObjectDescriptor*> set;
        for (const auto& row : selected)
            set.insert(row.get());
        return set;
    }();
    std::erase_if(rows, [&](const auto& row) { return selectedSet.count(row.get()) > 0; });
    std::unordered_set<const SceneObject*> kept;
    for (const auto& row : rows)
        kept.insert(row->sceneObject.get());
    std::erase_if(
        descriptors, [&](const auto& d) { return kept.count(d->sceneObject.get()) == 0; });
    descriptors.assign(rows.begin(), rows.end());
    const std::lock_guard lock(scene.getMutex());
    const auto old = scene.getObjects().getObjects();
    scene.getObjects().clear();
    for (const auto& object : old)
        if (kept.count(object.get()) == 0)
            scene.removeObject(object);
    for (const auto& descriptor : descriptors)
        scene.getObjects().add(descriptor->sceneObject);
}

/// The material descriptors merged with the listed order and the renderer's
/// material collection rebuilt from them.
void rebuildMaterialsWithHashSets(const std::vector<SceneObjectDescriptorPtr>& objects,
    const std::vector<MaterialDescriptorPtr>& listed,
    std::vector<MaterialDescriptorPtr>& descriptors, Scene& scene)
{
    const auto materialOf = [](const MaterialDescriptorPtr& d) {
        const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(d.get());
        return single ? single->getMaterialData().get() : nullptr;
    };
    std::unordered_set<const Material*> wornByProtected;
    std::unordered_set<const Material*> wornByOthers;
    for (const auto& object : objects)
        (object->isProtected ? wornByProtected : wornByOthers)
            .insert(object->sceneObject->material.get());
    std::unordered_set<const Material*> listedSet;
    for (const auto& d : listed)
        listedSet.insert(materialOf(d));
    std::erase_if(descriptors, [&](const auto& d) { return listedSet.count(materialOf(d)) == 0; });
    descriptors.assign(listed.begin(), listed.end());

    const std::lock_guard lock(scene.getMutex());
    auto& collection = scene.getMaterials();
    const auto old = collection.getMaterials();
    std::vector<std::shared_ptr<Material>> wanted;
    std::unordered_set<const Material*> wantedSet;
    for (const auto& d : descriptors) {
        wanted.push_back(static_cast<const SingleMaterialDescriptor&>(*d).getMaterialData());
        wantedSet.insert(wanted.back().get());
    }
    std::unordered_set<const Material*> oldSet;
    for (const auto& material : old)
        oldSet.insert(material.get());
    for (const auto& material : old)
        if (!material->isDefault && wantedSet.count(material.get()) == 0)
            scene.removeMaterial(material);
    collection.clear();
    for (const auto& material : wanted) {
        if (oldSet.count(material.get()))
            collection.add(material);
        else
            scene.addMaterial(material);
    }
}

void benchRemoval(const Content& content)
{
    double viewModelBest = std::numeric_limits<double>::infinity();
    double referenceBest = std::numeric_limits<double>::infinity();
    std::vector<int> everySecond;
    for (int row = 0; row < kObjects; row += 2)
        everySecond.push_back(row);
    for (int i = 0; i < kRepetitions; ++i) {
        Installed installed(content);
        auto& model = installed.viewModel();
        model.getObjectList().setSelectedObjects(everySecond, false);
        viewModelBest = std::min(viewModelBest, seconds([&] { model.removeSelectedObjects(); }));
        if (model.getObjectList().getObjectCount() != kObjects / 2
            || model.getSceneWithoutContext()->getObjects().getObjects().size()
                != static_cast<std::size_t>(kObjects / 2))
            std::printf("removal left the wrong rows\n");

        auto scene = content.scene();
        std::vector<SceneObjectDescriptorPtr> rows = content.objects;
        std::vector<SceneObjectDescriptorPtr> descriptors = content.objects;
        std::vector<SceneObjectDescriptorPtr> selected;
        for (const int row : everySecond)
            selected.push_back(rows[static_cast<std::size_t>(row)]);
        referenceBest = std::min(referenceBest,
            seconds([&] { removeSelectedWithHashSets(rows, selected, descriptors, *scene); }));
    }
    // The object list's own removal apart from the rest: unwatched, as
    // above, and watched by a receiver, for which it goes one row at a time
    // with its signals (a view must see a consistent list at each).
    double listBest = std::numeric_limits<double>::infinity();
    double watchedBest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kRepetitions; ++i) {
        for (const bool watched : { false, true }) {
            Installed installed(content);
            auto& list = installed.viewModel().getObjectList();
            list.setSelectedObjects(everySecond, false);
            int removals = 0;
            if (watched)
                QObject::connect(&list,
                    &Libraries::Scenes::ObjectLists::SceneObjectList::objectsAboutToBeRemoved,
                    [&removals](int, int) { ++removals; });
            double& best = watched ? watchedBest : listBest;
            best = std::min(best, seconds([&] { list.removeSelectedObjects(); }));
            if (watched && removals != kObjects / 2)
                std::printf("the watched removal was not announced row by row\n");
        }
    }
    std::printf("removeSelectedObjects, %d of %d rows: %.3f ms (target < 50 ms)\n", kObjects / 2,
        kObjects, viewModelBest * 1e3);
    std::printf("  hash-set rebuild: %.3f ms, ratio %.2f (target <= 3)\n", referenceBest * 1e3,
        viewModelBest / referenceBest);
    std::printf(
        "  of which the object list's own removal: %.3f ms; the rest: %.3f ms, ratio %.2f\n",
        listBest * 1e3, (viewModelBest - listBest) * 1e3,
        (viewModelBest - listBest) / referenceBest);
    std::printf("  the object list's removal watched by a receiver: %.3f ms\n", watchedBest * 1e3);
}

void benchMaterials(const Content& content)
{
    Installed installed(content);
    auto& model = installed.viewModel();
    auto referenceScene = content.scene();
    std::vector<MaterialDescriptorPtr> descriptors = content.materials;
    const auto [viewModelBest, referenceBest] = ov::bench::bestOfAlternating(
        kRepetitions * 3,
        [&] {
            bool removed = false;
            model.updateSceneMaterials(removed);
        },
        [&] {
            rebuildMaterialsWithHashSets(
                content.objects, content.materials, descriptors, *referenceScene);
        });
    if (model.getSceneWithoutContext()->getMaterials().getMaterials().size()
        != static_cast<std::size_t>(kMaterials))
        std::printf("the collection lost materials\n");
    std::printf("updateSceneMaterials, %d listed over %d objects: %.3f ms\n", kMaterials, kObjects,
        viewModelBest * 1e3);
    std::printf("  hash-set rebuild: %.3f ms, ratio %.2f (target <= 3)\n", referenceBest * 1e3,
        viewModelBest / referenceBest);
}

} // namespace

int main(int argc, char** argv)
{
    // No folders are watched: requests stay queued in the monitor.
    Libraries::Monitoring::monitoringEnabled = false;
    QCoreApplication application(argc, argv);
    const Content content;
    benchRemoval(content);
    benchMaterials(content);
    return 0;
}
