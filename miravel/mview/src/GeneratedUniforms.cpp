/*
 * Sends the values a generated shader program reads: transforms, tessellation settings, lights,
 * shadow maps, colour matrices and environment data. setUniforms fills the object's own program,
 * while setObjectUniforms fills a program passed in with just the object and tessellation values;
 * both go through the same helpers, so they agree on texture matrices and displacement. Lights
 * come from one snapshot, are turned into parallel arrays by collect and sent by ArrayUploads,
 * where one index means the same light throughout a kind. The textureUnit reference is a running
 * counter: whoever binds a texture takes the current unit and moves it on for the next user.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLSLBase.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/ShadowMappingTechnique.h>

#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <cmath>
#include <optional>

namespace MIRAVEL::mview {

namespace {

using Lights = std::vector<std::shared_ptr<const Light>>;

/// The light's colour when it holds exactly three values.
std::optional<Vec3f> trichromaticColor(const Light& light)
{
    // Any other count, such as a spectral light's, gives no value; setUniforms then logs an error
    // and uses black for that light.
    if (light.color.size() != 3)
        return std::nullopt;
    return Vec3f { light.color[0], light.color[1], light.color[2] };
}

/// Each of the three colour values divided by the quad's area.
std::optional<Vec3f> quadLightRadiance(const Light& light)
{
    const std::optional<Vec3f> color = trichromaticColor(light);
    if (!color)
        return std::nullopt;
    return Vec3f { (*color)[0] / light.quadArea, (*color)[1] / light.quadArea,
        (*color)[2] / light.quadArea };
}

// Returns a zero colour rather than dropping the light, so the colour array keeps one entry per
// light and stays in step with the position and size arrays.
Vec3f blackWithMessage()
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error)
        << L"Shaders support trichromatic lighting only";
    return {};
}

// Scales a vector to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector
// comes back unchanged, because dividing by its length would give NaN.
Vec3f normalised(const Vec3f& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f)
        return v;
    return { v[0] / length, v[1] / length, v[2] / length };
}

/// Uploads of one light kind's arrays, by name; nothing without lights.
class ArrayUploads {
public:
    // Keeps a reference only, so the program must outlive this object.
    explicit ArrayUploads(GLSLShaderProgram& program)
        : m_program(program)
    {
    }
    void vectors(const char* name, const std::vector<Vec3f>& values)
    {
        // The count passed on is the number of vectors, not of floats. An empty list has no
        // front() to point at, so the call is skipped and the uniform keeps whatever value it had.
        if (!values.empty())
            m_program.setUniform3fArray(m_program.getUniformLocation(name), values.front().data(),
                static_cast<int>(values.size()));
    }
    void floats(const char* name, const std::vector<float>& values)
    {
        if (!values.empty())
            m_program.setUniform1fArray(m_program.getUniformLocation(name), values);
    }

private:
    GLSLShaderProgram& m_program;
};

// Reads one value per light, in list order, starting at index first. Arrays built from the same
// list with the same first therefore match index by index. When first reaches the list's size the
// result is empty, and ArrayUploads sends nothing.
template <typename Value, typename Read>
std::vector<Value> collect(const Lights& lights, std::size_t first, Read read)
{
    std::vector<Value> values;
    for (std::size_t i = first; i < lights.size(); ++i)
        values.push_back(read(*lights[i]));
    return values;
}

// Row-major product a * b: element (row, column) lies at 4 * row + column, so row 1, column 2 is
// entry 6. The order of the arguments matters, since a matrix product does not commute.
std::array<float, 16> multiply4(const std::array<float, 16>& a, const std::array<float, 16>& b)
{
    // Must start at zero, because the loops add to each entry four times.
    std::array<float, 16> product {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                product[static_cast<std::size_t>(4 * row + column)]
                    += a[static_cast<std::size_t>(4 * row + k)]
                    * b[static_cast<std::size_t>(4 * k + column)];
    return product;
}

// Both matrices start as the identity, which is what an object without its own texture placement
// gets.
struct TextureMatrices {
    Matrix3f texture = identityMatrix3f();
    Matrix3f tangent = identityMatrix3f();
};

TextureMatrices textureMatricesOf(const SceneObject* object)
{
    TextureMatrices matrices;
    // The identity stays when there is no object or no material, or when the object is set to use
    // the material's own texture transform.
    if (object && object->material && !object->getUseMaterialTextureTransform()) {
        matrices.texture
            = multiply(object->material->getTextureTransform(), object->getTextureTransform());
        // Tangents take the object's texture rotation alone, without the scaling and the
        // material's part that the texture coordinates get.
        matrices.tangent = object->getTextureRotation();
    }
    return matrices;
}

// Factor from texture heights to world lengths: an object scale of 2 with a texture scale of 4
// gives 0.5. The evaluation shader multiplies the displacement height by it.
float toWorldMillimetres(const SceneObject* object)
{
    return object ? object->getScale() / object->getTextureScale() : 1.0f;
}

// The evaluation shader adds this value to the sampled height before scaling by f_to_world_mm. It
// is 0 without an object, a material or a displacement.
float displacementOffsetOf(const SceneObject* object)
{
    if (object && object->material && object->material->hasDisplacement())
        return object->getDisplacementOffset() + object->material->getDisplacementScale();
    return 0.0f;
}

} // namespace

// Fills m_program for one draw. A null object is allowed and gives identity transforms and neutral
// factors. The caller's textureUnit is the first free unit on entry and is moved on past the units
// taken here and by the shadow techniques.
void GLSLBase::setUniforms(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    // Without vertex source there is no program to fill, so textureUnit stays as it was too.
    if (m_vertexShader.getSource().empty())
        return;
    const RenderSettings& settings = m_lastSettings;
    GLSLShaderProgram& program = m_program;
    // The glUniform calls of OpenGL write to the current program, so this comes before the first
    // upload.
    program.use();

    const std::array<float, 16> identity4 { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    const std::array<float, 16> objectTransform
        = object ? object->getObjectTransform(scene) : identity4;
    program.setUniformMatrix4f(
        program.getUniformLocation(m_objectTransform.name), objectTransform.data(), false);
    // Projection times view only. The object's own transform is not part of it and goes to the
    // shader as a separate uniform.
    const std::array<float, 16> mvp
        = multiply4(camera.getProjectionMatrix(false, 0), camera.getViewMatrix(false, 0));
    program.setUniformMatrix4f(program.getUniformLocation(m_modelViewProjection.name), mvp.data(),
        m_modelViewProjection.transpose);
    // The fourth component is 1 because this is a point, not a direction.
    const float centre[4] = { camera.position[0], camera.position[1], camera.position[2], 1.0f };
    program.setUniform4f(program.getUniformLocation(m_centerOfProjection.name), centre);
    const int screen[2] = { camera.getViewportWidth(), camera.getViewportHeight() };
    program.setUniform2i(program.getUniformLocation("v2_screen_resolution"), screen);
    program.setUniform1f(
        program.getUniformLocation("f_tess_granularity"), settings.tessGranularity);
    program.setUniform1f(
        program.getUniformLocation("f_tess_contour_factor"), settings.tessContourFactor);
    const TextureMatrices textures = textureMatricesOf(object);
    program.setUniformMatrix3f(
        program.getUniformLocation(m_textureMatrix.name), textures.texture.data(), true);
    program.setUniformMatrix3f(
        program.getUniformLocation(m_tangentMatrix.name), textures.tangent.data(), true);
    const float toWorld = toWorldMillimetres(object);
    program.setUniform1f(program.getUniformLocation("f_to_world_mm"), toWorld);
    // With displacement the shadow bias follows the height scale: three height units in world
    // size. Otherwise it follows the scene: the mean side of the bounding box divided by 2000, so
    // a box of 300 x 200 x 100 gives 600 / 3 / 2000 = 0.1.
    float bias = 0.0f;
    if (object && object->material && object->material->hasDisplacement()) {
        bias = 3.0f * toWorld;
    } else {
        const auto [low, high] = scene.getBoundingBox();
        bias = ((high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2])) / 3.0f / 2000.0f;
    }
    program.setUniform1f(
        program.getUniformLocation("f_displacement_offset"), displacementOffsetOf(object));
    program.setUniform1f(program.getUniformLocation("f_shadow_map_bias"), bias);

    // Counts and lights from one snapshot: a light removed by another
    // thread meanwhile cannot be read beyond the end of its list.
    const Scene::LightSnapshot snapshot = scene.getLightSnapshot();
    // A light's size is the side of a square of the same area, scaled: area 4 with lightSizeScale
    // 1 gives 2 * 0.35 = 0.7.
    const float sizeScale = 0.35f * settings.lightSizeScale;
    const auto size = [sizeScale](const Light& light) { return std::sqrt(light.area) * sizeScale; };
    const auto color = [](const Light& light) {
        const std::optional<Vec3f> value = trichromaticColor(light);
        return value ? *value : blackWithMessage();
    };
    ArrayUploads upload(program);

    // The index into the snapshot selects the kind: 0 point, 1 spot, 2 surfel, 3 quad, 4
    // directional. The shadow loop below counts through the same numbers.
    const Lights& points = snapshot.lights[0];
    // Without the ambient term the first numAmbientPointLights points are left out. The number is
    // held between 0 and the list's size: 5 points with 2 ambient ones upload the last 3, and a
    // negative setting skips none. Each point array below must use the same start, or its entries
    // would belong to different lights.
    const std::size_t skipped = settings.hasAmbient
        ? 0
        : std::min<std::size_t>(
            points.size(), static_cast<std::size_t>(std::max(0, settings.numAmbientPointLights)));
    upload.vectors("v_ptlight_pos",
        collect<Vec3f>(points, skipped, [](const Light& l) { return l.position; }));
    upload.vectors("v_ptlight_intensities", collect<Vec3f>(points, skipped, color));
    upload.floats("f_ptlight_proj_areas",
        collect<float>(points, skipped, [](const Light& l) { return l.projectedArea; }));
    upload.floats("f_ptlight_sizes", collect<float>(points, skipped, size));
    upload.floats("f_ptlight_sqr_radii",
        collect<float>(points, skipped, [](const Light& l) { return l.radius * l.radius; }));

    const Lights& spots = snapshot.lights[1];
    upload.vectors(
        "v_splight_pos", collect<Vec3f>(spots, 0, [](const Light& l) { return l.position; }));
    upload.vectors("v_splight_dir",
        collect<Vec3f>(spots, 0, [](const Light& l) { return normalised(l.direction); }));
    upload.vectors("v_splight_intensities", collect<Vec3f>(spots, 0, color));
    upload.floats("f_splight_proj_areas",
        collect<float>(spots, 0, [](const Light& l) { return l.projectedArea; }));
    upload.floats("f_splight_sizes", collect<float>(spots, 0, size));
    // The shader gets the cosine of half the angle, not the angle: a full cone of pi / 2 radians
    // becomes cos(pi / 4), about 0.707. A wider cone thus has a smaller value. The beam angle is
    // treated alike.
    upload.floats("f_splight_falloff_angle",
        collect<float>(spots, 0, [](const Light& l) { return std::cos(l.falloffAngle * 0.5f); }));
    upload.floats("f_splight_beam_angle",
        collect<float>(spots, 0, [](const Light& l) { return std::cos(l.beamAngle * 0.5f); }));
    upload.floats("f_splight_sqr_radii",
        collect<float>(spots, 0, [](const Light& l) { return l.radius * l.radius; }));

    const Lights& surfels = snapshot.lights[2];
    upload.vectors(
        "v_srflight_pos", collect<Vec3f>(surfels, 0, [](const Light& l) { return l.position; }));
    upload.vectors("v_srflight_normals",
        collect<Vec3f>(surfels, 0, [](const Light& l) { return normalised(l.direction); }));
    upload.vectors("v_srflight_intensities", collect<Vec3f>(surfels, 0, color));
    upload.floats("f_srflight_proj_areas",
        collect<float>(surfels, 0, [](const Light& l) { return l.projectedArea; }));
    upload.floats("f_srflight_sizes", collect<float>(surfels, 0, size));
    upload.floats("f_srflight_sqr_radii",
        collect<float>(surfels, 0, [](const Light& l) { return l.radius * l.radius; }));

    const Lights& quads = snapshot.lights[3];
    // Four corners per quad in one flat array, so quad n owns entries 4n to 4n + 3. Missing
    // corners are filled with zero vectors; leaving them out would shift the corners of the quads
    // after it.
    std::vector<Vec3f> corners;
    for (const auto& quad : quads)
        for (std::size_t i = 0; i < 4; ++i)
            corners.push_back(i < quad->corners.size() ? quad->corners[i] : Vec3f {});
    upload.vectors("v_quadlight_vertices", corners);
    // Quads send radiance, their colour divided by the area, where the other kinds send the colour
    // itself.
    upload.vectors("v_quadlight_radiances", collect<Vec3f>(quads, 0, [](const Light& l) {
        const std::optional<Vec3f> radiance = quadLightRadiance(l);
        return radiance ? *radiance : blackWithMessage();
    }));
    upload.floats("f_quadlight_sizes", collect<float>(quads, 0, size));

    const Lights& directionals = snapshot.lights[4];
    upload.vectors("v_dirlight_dirs",
        collect<Vec3f>(directionals, 0, [](const Light& l) { return normalised(l.direction); }));
    upload.vectors("v_dirlight_irradiances", collect<Vec3f>(directionals, 0, color));
    // For directional lights the area field is sent as the solid angle, and its square root,
    // scaled, as the size.
    upload.floats("f_dirlight_solid_angles",
        collect<float>(directionals, 0, [](const Light& l) { return l.area; }));
    upload.floats("f_dirlight_sizes", collect<float>(directionals, 0, size));

    // Counterpart of the skipping above: with the ambient term on, this radiance is sent and no
    // point light is left out.
    if (settings.hasAmbient) {
        const Vec3f ambient = scene.getAmbientRadiance();
        program.setUniform3f(program.getUniformLocation("v_ambient_radiance"), ambient.data());
    }
    // A kind without a technique is passed over. Each technique gets textureUnit by reference, so
    // that the maps of the next kind can follow on.
    if (settings.shadowsEnabled)
        for (int kind = 0; kind < 5; ++kind)
            if (const auto technique = scene.getShadowMappingTechnique(kind))
                technique->setUniforms(scene.shadowMapsByType(kind), program, textureUnit);
    if (settings.spectralCalc) {
        const char* const names[3] = { "Mspec_X", "Mspec_Y", "Mspec_Z" };
        // Stops at the matrices that exist, so a shorter list is not read past its end. The float
        // copy needs a name because data() points into it during the upload.
        for (std::size_t k = 0; k < 3 && k < m_pseudoSpectralMatrices.size(); ++k) {
            // Column-major storage with the transpose flag: the shader gets
            // each matrix transposed.
            const Eigen::Matrix3f matrix = m_pseudoSpectralMatrices[k].cast<float>();
            program.setUniformMatrix3f(program.getUniformLocation(names[k]), matrix.data(), true);
        }
    }
    // The shader prelude multiplies these with the vector on the left, as in light *
    // m33_light_to_rspace, so the transpose flag and that order belong together.
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_mat_to_rspace"), m_materialToRenderSpace.data(), true);
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_light_to_rspace"), m_lightToRenderSpace.data(), true);

    const unsigned int cubeMap = scene.getEnvironmentCubeMap();
    // Id 0 means there is no cube map. The unit is taken only when the map is really bound.
    if (cubeMap != 0 && settings.environmentLighting) {
        program.setTexture("cubeMap", GL_TEXTURE_CUBE_MAP,
            GL_TEXTURE0 + static_cast<unsigned int>(textureUnit), cubeMap, 0);
        ++textureUnit;
        // The shader needs the box and the capture position to find where a reflected ray leaves
        // the box, and then looks up the map from the capture position.
        if (settings.parallaxCorrectedEnvMaps) {
            const auto [low, high] = scene.getBoundingBox();
            const Vec3f capture = scene.getEnvironmentPosition();
            program.setUniform3f(program.getUniformLocation("v_env_gauss_aabb_min"), low.data());
            program.setUniform3f(program.getUniformLocation("v_env_gauss_aabb_max"), high.data());
            program.setUniform3f(
                program.getUniformLocation("v_env_gauss_position_world"), capture.data());
        }
    }
    const std::vector<std::vector<float>> sh = scene.getSHChannels();
    if (!sh.empty() && settings.shLevels > 0) {
        // Turns three channel lists into one vector per coefficient. The first channel sets the
        // length and shorter ones are filled with 0: with sizes 9, 9 and 4, coefficient 4 gets a
        // third component of 0. With another number of channels no coefficients are sent.
        if (sh.size() == 3) {
            std::vector<Vec3f> coefficients(sh[0].size());
            for (std::size_t k = 0; k < coefficients.size(); ++k)
                coefficients[k] = { sh[0][k], k < sh[1].size() ? sh[1][k] : 0.0f,
                    k < sh[2].size() ? sh[2][k] : 0.0f };
            upload.vectors("env_SH_coeffs", coefficients);
        }
        ++textureUnit;
    }
}

// The object part of setUniforms for a program the caller supplies, with fixed uniform names and
// the target's size in place of the camera's viewport. It sends no camera, light or texture, and
// it does not call use() itself.
void GLSLBase::setObjectUniforms(
    const SceneObject* object, Scene& scene, GLSLShaderProgram& program, int width, int height)
{
    const RenderSettings& settings = m_lastSettings;
    const std::array<float, 16> identity4 { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    const std::array<float, 16> objectTransform
        = object ? object->getObjectTransform(scene) : identity4;
    program.setUniformMatrix4f(
        program.getUniformLocation("m44_obj_transform"), objectTransform.data(), false);
    const int screen[2] = { width, height };
    program.setUniform2i(program.getUniformLocation("v2_screen_resolution"), screen);
    program.setUniform1f(
        program.getUniformLocation("f_tess_granularity"), settings.tessGranularity);
    program.setUniform1f(
        program.getUniformLocation("f_tess_contour_factor"), settings.tessContourFactor);
    // Goes through the same helpers as setUniforms, with the same transpose flag, so a surface is
    // textured and displaced alike in both programs.
    const TextureMatrices textures = textureMatricesOf(object);
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_tex"), textures.texture.data(), true);
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_tangent"), textures.tangent.data(), true);
    program.setUniform1f(program.getUniformLocation("f_to_world_mm"), toWorldMillimetres(object));
    program.setUniform1f(
        program.getUniformLocation("f_displacement_offset"), displacementOffsetOf(object));
}

} // namespace MIRAVEL::mview
