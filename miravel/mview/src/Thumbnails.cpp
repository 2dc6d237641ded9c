/*
 * Renders small preview pictures of environments and scene objects. A ThumbnailScene bundles a
 * scene, a camera and render settings; forEnvironment and forObject fill one in, and
 * renderThumbnail draws it with a renderer of its own and then clears the scene. The drawing goes
 * through renderSupersampledImage, which renders larger than asked and shrinks the result.
 */
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/Thumbnails.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {

namespace {

// Per side: a 200 x 100 thumbnail is rendered at 800 x 400, 16 rendered pixels for one in the
// result.
constexpr int kSupersampling = 4;

// Matrix3f is read row by row, with entry (1, 2) at index 5.
ov::ColorMatrix toColorMatrix(const Matrix3f& matrix)
{
    ov::ColorMatrix result;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            result(row, column) = matrix[3 * row + column];
    return result;
}

float length(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

ThumbnailScene::ThumbnailScene()
    : scene(std::make_shared<Scene>())
{
}

std::shared_ptr<PointLight> makePointLight()
{
    return std::make_shared<PointLight>();
}

ThumbnailScene ThumbnailScene::forEnvironment(
    const std::shared_ptr<const EnvironmentPicture>& picture, const Matrix3f& colorMatrix)
{
    ThumbnailScene thumbnail;
    thumbnail.scene->setEnvironmentMap(picture, L"");
    Camera& camera = thumbnail.camera;
    camera.position = { 0.0f, 0.0f, 1000.0f };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 1.0f;
    camera.farDistance = 100000.0f;
    // 1.7453293 radians is 100 degrees, a wide view that shows much of the surroundings.
    camera.horizontalFov = 1.7453293f;
    camera.verticalFov = 1.7453293f;
    thumbnail.settings.environmentLighting = true;
    thumbnail.settings.numEnvironmentLights = 0;
    thumbnail.settings.colorMatrix = colorMatrix;
    return thumbnail;
}

ThumbnailScene ThumbnailScene::forObject(
    const std::shared_ptr<SceneObject>& object, const Matrix3f& colorMatrix)
{
    ThumbnailScene thumbnail;
    // The changes below go to a clone, so the caller's object keeps its own scale, place and
    // material.
    std::shared_ptr<SceneObject> copy = object->clone();
    copy->setScale(1.0f);
    copy->setTextureScale(1.0f);
    copy->setDoubleSided(true);
    copy->setPosition({ 0.0f, 0.0f, 0.0f });
    copy->setRotation(identityMatrix3f());
    copy->visible = true;
    thumbnail.scene->addObject(copy);

    std::shared_ptr<DiffuseMaterial> material = DiffuseMaterial::create();
    material->setName(L"ThumbnailMaterial");
    material->setAlbedo(0.63f, 0.5f, 0.48f);
    thumbnail.scene->addMaterial(material);
    copy->material = material;

    // Stays 1 for objects that are not triangle meshes; those are not centred either.
    float size = 1.0f;
    if (auto* mesh = dynamic_cast<TriangleMeshObject*>(copy.get())) {
        auto [low, high] = mesh->getBoundingBox();
        const std::array<float, 3> centre { (low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
            (low[2] + high[2]) / 2 };
        // Moves the box centre to the origin, where the camera looks. The loop below shifts the
        // box corners to match, as low and high were read before the move.
        mesh->translateVertices({ -centre[0], -centre[1], -centre[2] });
        for (std::size_t axis = 0; axis < 3; ++axis) {
            low[axis] -= centre[axis];
            high[axis] -= centre[axis];
        }
        // Half the box diagonal, so a sphere of this radius around the origin holds the mesh. A
        // box from (0, 0, 0) to (2, 4, 4) has its high corner at (1, 2, 2) after centring, which
        // gives 3.
        size = std::max(length(high), length(low));
    }
    auto front = makePointLight();
    front->position = { 0.0f, 0.0f, 10.0f * size };
    front->color = { 4.0f, 4.0f, 4.0f };
    thumbnail.scene->addLight(front, true);
    auto above = makePointLight();
    above->position = { 0.0f, 2.0f * size, 0.0f };
    above->color = { 2.0f, 2.0f, 2.0f };
    thumbnail.scene->addLight(above, true);

    // Distance and angle fit together: 0.20943952 radians is 12 degrees, and a sphere of radius
    // size seen from 10 * size spans about 11.5 degrees, so the object fills the picture with a
    // small margin at any scale.
    Camera& camera = thumbnail.camera;
    camera.position = { 0.0f, 0.0f, 10.0f * size };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 1.0f;
    camera.farDistance = 1000.0f * size;
    camera.horizontalFov = 0.20943952f;
    camera.verticalFov = 0.20943952f;
    thumbnail.settings.environmentLighting = false;
    thumbnail.settings.numEnvironmentLights = 0;
    thumbnail.settings.colorMatrix = colorMatrix;
    return thumbnail;
}

// Needs a renderer that has been initialised. The output image gets its size before the large
// picture is scaled into it.
RenderedImage renderSupersampledImage(OpenGLSceneRenderer& renderer, Scene& scene,
    const Camera& camera, int width, int height, int channels, int factor)
{
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const auto f = static_cast<std::uint64_t>(factor);
    const auto c = static_cast<std::uint64_t>(channels);
    RenderedImage result;
    result.image.resize({ w, h, 1, c });
    {
        // The inner scope frees this buffer early. At factor 4 a 256 x 256 picture with four
        // channels takes 16 MiB here.
        utils::Texture<float> large(f * w, f * h, 1, c);
        renderer.renderToImage(
            scene, camera, large.getData(), factor * width, factor * height, channels, nullptr);
        large.resizeTo(w, h, result.image);
    }
    result.origin = lumf::ImageOrigin(EImageOriginBase::TOP_LEFT);
    // Uses the matrix the renderer reports, so the colour description matches the pixels just
    // drawn.
    result.colorSpec = lumf::resource::ColorSpec::fromTrichromaticMatrix(
        toColorMatrix(renderer.getColorMatrix()), false, "custom");
    return result;
}

RenderedImage renderThumbnail(ThumbnailScene& thumbnail, int width, int height, int channels)
{
    OpenGLSceneRenderer renderer;
    renderer.init(thumbnail.settings);
    // Declared after the renderer and so destroyed before it: the scene is cleared while the
    // renderer still exists, even when rendering throws. The thumbnail's scene is therefore used
    // up by one call.
    struct ClearAtEnd {
        Scene& scene;
        ~ClearAtEnd() { scene.clear(false); }
    } clearAtEnd { *thumbnail.scene };
    return renderSupersampledImage(
        renderer, *thumbnail.scene, thumbnail.camera, width, height, channels, kSupersampling);
}

RenderedImage renderEnvironmentThumbnail(const std::shared_ptr<const EnvironmentPicture>& picture,
    int width, int height, const Matrix3f& colorMatrix, float* brightest)
{
    ThumbnailScene thumbnail = ThumbnailScene::forEnvironment(picture, colorMatrix);
    // Has to come before renderThumbnail, which clears the scene. A null pointer skips the lookup,
    // and the value stored is the largest of the three colour components.
    if (brightest) {
        const Vec3f color = thumbnail.scene->getBrightestLightColor(thumbnail.settings);
        *brightest = std::max({ color[0], color[1], color[2] });
    }
    return renderThumbnail(thumbnail, width, height, 3);
}

// Asks for four channels, where the environment version asks for three.
RenderedImage renderObjectThumbnail(
    const std::shared_ptr<SceneObject>& object, int width, int height, const Matrix3f& colorMatrix)
{
    ThumbnailScene thumbnail = ThumbnailScene::forObject(object, colorMatrix);
    return renderThumbnail(thumbnail, width, height, 4);
}

} // namespace MIRAVEL::mview
