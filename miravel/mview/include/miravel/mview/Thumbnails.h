#pragma once

#include <miravel/mview/Camera.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/RenderSettings.h>

#include <miravel/utils/Texture.h>

#include <lumf/ImageOrigin.h>
#include <lumf/resource/ColorSpec.h>

#include <memory>
#include <optional>

namespace MIRAVEL::mview {

class OpenGLSceneRenderer;
class Scene;
class SceneObject;
struct EnvironmentPicture;

/// A rendered picture with its origin and colour specification.
struct RenderedImage {
    utils::Texture<float> image;
    lumf::ImageOrigin origin;
    lumf::resource::ColorSpecPtr colorSpec;
    std::optional<float> value;
};

/// What one thumbnail needs: a camera, a throw-away scene and settings.
struct ThumbnailScene {
    ThumbnailScene();

    /// A clone of `object` centred at the origin, drawn with a neutral
    /// diffuse material under two point lights, seen along -z.
    static ThumbnailScene forObject(
        const std::shared_ptr<SceneObject>& object, const Matrix3f& colorMatrix);

    /// The environment seen from inside, lighting with it.
    static ThumbnailScene forEnvironment(
        const std::shared_ptr<const EnvironmentPicture>& picture, const Matrix3f& colorMatrix);

    Camera camera;
    std::shared_ptr<Scene> scene;
    RenderSettings settings;
};

/// A new point light with its defaults.
std::shared_ptr<PointLight> makePointLight();

/// Renders `factor` times larger with `renderer` and box-shrinks to
/// width x height; origin TOP_LEFT, colour specification "custom" from the
/// renderer's colour matrix.
RenderedImage renderSupersampledImage(OpenGLSceneRenderer& renderer, Scene& scene,
    const Camera& camera, int width, int height, int channels, int factor);

/// The thumbnail of `thumbnail` through a renderer of its own, 4 times
/// supersampled; the thumbnail's scene is cleared afterwards.
RenderedImage renderThumbnail(ThumbnailScene& thumbnail, int width, int height, int channels);

/// An environment thumbnail of width x height with 3 channels; with
/// `brightest`, the largest component of the scene's brightest light colour.
RenderedImage renderEnvironmentThumbnail(const std::shared_ptr<const EnvironmentPicture>& picture,
    int width, int height, const Matrix3f& colorMatrix, float* brightest = nullptr);

/// An object thumbnail of width x height with 4 channels; the caller's
/// object is not changed.
RenderedImage renderObjectThumbnail(
    const std::shared_ptr<SceneObject>& object, int width, int height, const Matrix3f& colorMatrix);

} // namespace MIRAVEL::mview
