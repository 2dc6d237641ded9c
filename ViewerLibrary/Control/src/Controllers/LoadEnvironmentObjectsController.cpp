/*
 * Builds the booth's objects from a configuration file and emits them as one list. For each entry
 * it loads the mesh, shifts it by the negated origin, turns the entry's picture into a material
 * through the maker it was given, and attaches that material to the object. The first entry that
 * fails ends the job with its exception, so receivers get the complete list or none. Status
 * reports mark only the start and the finish.
 */
#include <ViewerLibrary/Control/Controllers/LoadEnvironmentObjectsController.h>

#include <ViewerLibrary/Control/Environments/EnvironmentObjectsConfiguration.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>

#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/TriangleMeshObject.h>

namespace Libraries::ViewerLibrary::Control::Controllers {

namespace {

using namespace Libraries::Basics::Exceptions;

constexpr int environmentObjectsKind = 3;
// GL_CLAMP_TO_EDGE, without the GL headers in a control library.
constexpr unsigned int clampToEdge = 0x812F;

} // namespace

// Returns the maker as a function value, so that a controller can be given a different one. This
// one builds a diffuse emitter with the picture as its emission image.
EmitterMaterialMaker diffuseEmitterMaterialMaker()
{
    return [](const MIRAVEL::mview::TextureMetaData& picture,
               const std::wstring& name) -> std::shared_ptr<MIRAVEL::mview::Material> {
        auto material = MIRAVEL::mview::DiffuseEmitterMaterial::create();
        material->setName(name);
        material->setEmissionImage(picture);
        // Booth pictures end at the walls' edges: repeating them would
        // bleed the opposite edge in where the filter reaches over.
        material->getEmissionTexture().setWrapS(clampToEdge);
        material->getEmissionTexture().setWrapT(clampToEdge);
        return material;
    };
}

LoadEnvironmentObjectsController::LoadEnvironmentObjectsController(const std::wstring& path,
    std::shared_ptr<LoadedSignal> loaded, std::shared_ptr<StatusSignal> status,
    EmitterMaterialMaker materialMaker)
    : m_path(path)
    , m_loaded(std::move(loaded))
    , m_status(std::move(status))
    , m_materialMaker(std::move(materialMaker))
{
}

LoadEnvironmentObjectsController::~LoadEnvironmentObjectsController() = default;

std::filesystem::path LoadEnvironmentObjectsController::configurationPath()
{
    return Libraries::Basics::getDataPath(
        std::filesystem::path("Data") / "Glowbox" / "Booth" / "BoothConfig.xml");
}

void LoadEnvironmentObjectsController::execute()
{
    try {
        report(Data::SceneStatus::Started);
        (*m_loaded)(createEnvironmentObjects());
        report(Data::SceneStatus::Finished);
    } catch (...) {
        // The finish is reported for a failed build too, before the exception goes on.
        report(Data::SceneStatus::Finished);
        throw;
    }
}

// The list keeps the order of the configuration entries. Without entries it is empty, and it is
// still emitted.
Environments::EnvironmentObjectDescriptorListPtr
LoadEnvironmentObjectsController::createEnvironmentObjects() const
{
    const auto configuration
        = Environments::readEnvironmentObjectsConfiguration(configurationPath());
    auto list = std::make_shared<std::vector<Environments::EnvironmentObjectDescriptorPtr>>();
    const auto& origin = configuration.origin;
    for (const auto& entry : configuration.objectEntries) {
        auto descriptor = createObjectDescriptor(entry);
        auto& object = *descriptor->sceneObject;
        // With an origin of (1, 2, 0.5) each object gets the position (-1, -2, -0.5), which brings
        // the booth's origin to zero.
        object.setPosition({ -origin[0], -origin[1], -origin[2] });
        const auto material = createMaterialDescriptor(entry);
        descriptor->materialDescriptor = material;
        object.material = material->getMaterialData();
        // Has to follow the assignment, so that the object reacts to the new material and not to
        // the one before.
        object.notifyMaterialChanged();
        list->push_back(std::move(descriptor));
    }
    return list;
}

std::shared_ptr<Environments::EnvironmentObjectDescriptor>
LoadEnvironmentObjectsController::createObjectDescriptor(
    const Environments::EnvironmentObjectEntry& entry) const
{
    auto object = std::make_shared<MIRAVEL::mview::TriangleMeshObject>();
    object->load(entry.objectFile);
    // The file name without folder and extension serves as the name: "wall.obj" gives "wall".
    const std::wstring name = Libraries::Basics::toDisplayWString(entry.objectFile.stem());
    object->setName(name);
    object->setDoubleSided(entry.doubleSided);
    object->setUseMaterialTextureTransform(true);
    // Its `materialDescriptor` stays null here; `createEnvironmentObjects` fills it in once the
    // picture has been read.
    auto descriptor = std::make_shared<Environments::EnvironmentObjectDescriptor>();
    descriptor->name = name;
    descriptor->filePath = boost::filesystem::path(entry.objectFile.native());
    descriptor->sceneObject = object;
    const auto& box = object->getBoundingBox();
    // The size is the upper corner minus the lower one, so an axis from -0.5 to 1.5 gives 2. The
    // mesh must be loaded before the box is read.
    for (std::size_t axis = 0; axis < 3; ++axis)
        descriptor->size[axis] = static_cast<double>(box[1][axis] - box[0][axis]);
    descriptor->isProtected = false;
    return descriptor;
}

std::shared_ptr<Libraries::Materials::Descriptor::SingleMaterialDescriptor>
LoadEnvironmentObjectsController::createMaterialDescriptor(
    const Environments::EnvironmentObjectEntry& entry) const
{
    // This record lives only as long as the call, so a maker must not hold on to a reference to
    // it.
    MIRAVEL::mview::TextureMetaData picture;
    bool loaded = false;
    try {
        loaded = picture.load(entry.textureFile, true);
    } catch (...) {
        // The OpenEXR reader throws where the others report failure; the
        // user is told the same either way.
        loaded = false;
    }
    if (!loaded)
        throw FilesystemException(FileNotReadable, entry.textureFile);
    const auto factor = static_cast<float>(entry.brightnessCorrection);
    // Only float values are scaled: with a correction of 1.5, a value of 0.4 becomes 0.6. Pictures
    // held in another format keep their values whatever the factor.
    if (picture.floatImage.getElementCount() > 0) {
        float* values = picture.floatImage.getData();
        for (std::uint64_t i = 0; i < picture.floatImage.getElementCount(); ++i)
            values[i] *= factor;
    }
    // The maker has to return a material, because the result is used below without a null check.
    const auto material
        = m_materialMaker(picture, Libraries::Basics::toDisplayWString(entry.textureFile.stem()));
    auto descriptor
        = std::make_shared<Libraries::Materials::Descriptor::SingleMaterialDescriptor>();
    descriptor->setName(material->getName());
    descriptor->setMaterialData(material);
    descriptor->setOrigin(std::make_shared<Libraries::Materials::Descriptor::SceneFileOrigin>());
    return descriptor;
}

void LoadEnvironmentObjectsController::report(int state)
{
    (*m_status)(std::make_shared<Data::SceneStatus>(
        environmentObjectsKind, state, boost::filesystem::path()));
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
