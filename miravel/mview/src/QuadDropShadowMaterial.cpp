/*
 * Shades a diffuse receiver with a soft shadow in the shape of one rectangle, fitted around the
 * other objects in place of their real outline. When activate sets up a draw, casterCorners
 * collects box corners in world space, shadowRectangle fits a flat rectangle to them, and the
 * result goes to the shader as uniforms. The fragment shader follows each light direction to the
 * rectangle's plane and dims the light where it hits inside, fading out toward the edges.
 */
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SceneObjectCollection.h>

#include <Eigen/SVD>

#include <cmath>
#include <iostream>
#include <vector>

namespace MIRAVEL::mview {

QuadDropShadowMaterial::~QuadDropShadowMaterial() = default;

std::shared_ptr<QuadDropShadowMaterial> QuadDropShadowMaterial::create()
{
    return std::make_shared<QuadDropShadowMaterial>();
}

namespace {

/// The eight corners of every caster's box, transformed into the world.
std::vector<Eigen::Vector3f> casterCorners(const Scene& scene)
{
    const auto& objects = scene.getObjects().getObjects();
    std::vector<Eigen::Vector3f> points;
    points.reserve(8 * objects.size());
    for (const auto& object : objects) {
        // Objects with this material cast nothing, so a receiver neither shadows itself nor
        // stretches the fitted rectangle.
        if (dynamic_cast<const QuadDropShadowMaterial*>(object->material.get()))
            continue;
        const std::array<float, 16> columns = object->getObjectTransform(scene);
        // Eigen stores matrices by column by default, so the sixteen floats are viewed in place
        // without a transpose. The map holds no copy, so the array has to live as long as it does.
        const Eigen::Map<const Eigen::Matrix4f> transform(columns.data());
        const SceneObject::BoundingBox& box = object->getBoundingBox();
        for (int corner = 0; corner < 8; ++corner) {
            Eigen::Vector4f p;
            // Each bit of the corner number picks one of the two box points for one axis: corner
            // 5, binary 101, takes x and z from box[1] and y from box[0].
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = box[(corner >> axis) & 1][std::size_t(axis)];
            p[3] = 1.0f;
            const Eigen::Vector4f world = transform * p;
            points.push_back(world.head<3>() / world[3]);
        }
    }
    return points;
}

std::array<float, 3> toArray(const Eigen::Vector3f& v)
{
    return { v[0], v[1], v[2] };
}

} // namespace

QuadDropShadowMaterial::Rectangle QuadDropShadowMaterial::shadowRectangle(const Scene& scene)
{
    const std::vector<Eigen::Vector3f> points = casterCorners(scene);
    Rectangle rectangle;
    if (points.empty())
        return rectangle;
    Eigen::Vector3f centroid = Eigen::Vector3f::Zero();
    for (const Eigen::Vector3f& p : points)
        centroid += p;
    centroid /= float(points.size());
    // The centroid is subtracted first, since otherwise the distance of the casters from the
    // origin would sway the directions found below.
    Eigen::MatrixX3f spread(Eigen::Index(points.size()), 3);
    for (std::size_t i = 0; i < points.size(); ++i)
        spread.row(Eigen::Index(i)) = (points[i] - centroid).transpose();
    // Singular values come in descending order, so columns 0 and 1 of V are the two directions in
    // which the corners spread most. The third, with the least spread, is the rectangle's normal,
    // and the extent along it is dropped.
    const Eigen::JacobiSVD<Eigen::MatrixX3f> svd(spread, Eigen::ComputeFullV);
    const Eigen::Vector3f first = svd.matrixV().col(0);
    const Eigen::Vector3f second = svd.matrixV().col(1);
    // The bounds start inverted so that the first corner replaces them, which holds for
    // coordinates well below 1e10.
    float min1 = 1.0e10f, min2 = 1.0e10f, max1 = -1.0e10f, max2 = -1.0e10f;
    for (const Eigen::Vector3f& p : points) {
        const float s = (p - centroid).dot(first);
        const float t = (p - centroid).dot(second);
        min1 = std::min(min1, s);
        max1 = std::max(max1, s);
        min2 = std::min(min2, t);
        max2 = std::max(max2, t);
    }
    // One corner and two full edge vectors describe the rectangle, so its points are point + a *
    // dirX + b * dirY with a and b from 0 to 1. If s runs from -2 to 3, dirX is 5 units long.
    rectangle.point = toArray(centroid + min1 * first + min2 * second);
    rectangle.dirX = toArray((max1 - min1) * first);
    rectangle.dirY = toArray((max2 - min2) * second);
    rectangle.hasCasters = true;
    return rectangle;
}

void QuadDropShadowMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    DiffuseMaterial::activate(object, scene, camera, textureUnit);
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    std::array<float, 3> albedoOverPi { 0.0f, 0.0f, 0.0f };
    const std::vector<float> albedo = getAverageAlbedo();
    // A diffuse surface reflects albedo / pi, which is worked out here once instead of per
    // fragment. Channels missing from the average stay 0.
    for (std::size_t c = 0; c < std::min<std::size_t>(3, albedo.size()); ++c)
        albedoOverPi[c] = albedo[c] / 3.1415927f;
    program.setUniform3f(program.getUniformLocation("v_albedo_div_pi"), albedoOverPi.data());

    const Rectangle rectangle = shadowRectangle(scene);
    // The shader divides by this ratio, so it needs a non-zero value even when there are no
    // casters.
    std::array<float, 2> border { 0.5f, 0.5f };
    if (rectangle.hasCasters) {
        const auto length = [](const std::array<float, 3>& v) {
            return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        };
        // The ratios are fractions of each edge, so the second is rescaled to make the fade
        // equally wide on both. With edges of 4 and 2 and a borderRatio of 0.1 they are 0.1 and
        // 0.2, which is 0.4 units either way.
        border = { borderRatio, borderRatio * length(rectangle.dirX) / length(rectangle.dirY) };
        const auto print = [](const std::array<float, 3>& v) {
            std::cout << v[0] << ' ' << v[1] << ' ' << v[2];
        };
        print(rectangle.point);
        std::cout << "; ";
        print(rectangle.dirX);
        std::cout << "; ";
        print(rectangle.dirY);
        std::cout << '\n';
    }
    program.setUniform3f(program.getUniformLocation("v_point"), rectangle.point.data());
    program.setUniform3f(program.getUniformLocation("v_dir_x"), rectangle.dirX.data());
    program.setUniform3f(program.getUniformLocation("v_dir_y"), rectangle.dirY.data());
    program.setUniform1f(
        program.getUniformLocation("f_max"), rectangle.hasCasters ? maxShadow : 0.0f);
    program.setUniform2f(program.getUniformLocation("v_border_ratio"), border.data());
}

std::string QuadDropShadowMaterial::getFragmentShaderSource(const RenderSettings&, Scene*)
{
    // In shadow, d is the distance along dir to the rectangle's plane, and a negative d means the
    // plane lies behind the point as seen toward the light. p is the hit in fractions of the
    // edges, and b the distance to the nearest edge in border widths. With p.x = 0.05 and a ratio
    // of 0.1, b.x is 0.5, so half of f_max applies if b.y is above 1. Where both are below 1 the
    // fade is round, and it meets the straight borders without a step.
    return R"GLSL(
uniform vec3 v_albedo_div_pi;
uniform vec3 v_point;
uniform vec3 v_dir_x;
uniform vec3 v_dir_y;
uniform float f_max;
uniform vec2 v_border_ratio;
float shadow(vec3 dir)
{
    vec3 n = cross(v_dir_x, v_dir_y);
    float d = dot(v_point - v_pos_world, n) / dot(dir, n);
    if (d < 0.0)
        return 1.0;
    vec3 pt = v_pos_world + d * dir;
    vec2 p = vec2(dot(pt - v_point, v_dir_x) / dot(v_dir_x, v_dir_x),
        dot(pt - v_point, v_dir_y) / dot(v_dir_y, v_dir_y));
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0)
        return 1.0;
    vec2 b = min(p, vec2(1.0) - p) / v_border_ratio;
    if (b.x > 1.0 && b.y > 1.0)
        return 1.0 - f_max;
    if (b.x > 1.0)
        return 1.0 - f_max * b.y;
    if (b.y > 1.0)
        return 1.0 - f_max * b.x;
    return 1.0 - f_max * clamp(1.0 - length(vec2(1.0) - b), 0.0, 1.0);
}
vec3 shade(Light lg, vec3 n, vec3 albedoDivPi)
{
    float nl = dot(n, lg.direction);
    if (nl <= 0.0)
        return vec3(0.0);
    return shadow(lg.direction) * multMaterialLight(albedoDivPi * nl, lg.unshadowed_irradiance);
}
void main()
{
    float alpha = 1.0;
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    Surfel surfel = getSurfel(v);
    vec3 n = surfel.normal;
    vec3 colour = vec3(0.0);
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i)
        colour += shade(extractPointLightParams(i, surfel), n, v_albedo_div_pi);
#endif
#if NUM_SPOT_LIGHTS > 0
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i)
        colour += shade(extractSpotLightParams(i, surfel), n, v_albedo_div_pi);
#endif
#if NUM_SURFEL_LIGHTS > 0
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i)
        colour += shade(extractSurfelLightParams(i, surfel), n, v_albedo_div_pi);
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i)
        colour += shade(extractDirLightParams(i, surfel), n, v_albedo_div_pi);
#endif
    FragColor = vec4(colour, alpha);
}
)GLSL";
}

} // namespace MIRAVEL::mview
