/*
 * Checks how a scene is sorted and drawn: the order of the render lists, the cached face-culling
 * state, a lit and shadowed frame, the busy flag and the environment background. Helpers build
 * small scenes from boxes and a camera 10 units above the origin, and the tests compare pixels
 * read back from float framebuffers with values computed here on the CPU. A drawing test runs
 * prePrepareGL, then prepareGL, then the draw calls, and releases the scene's GL objects at the
 * end. The expected values rest on the geometry, light and colour constants, so changing one of
 * these means checking the formulas that use it.
 */
#include "DrawingLookingDown.h"
#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/FramePasses.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <lumf/resource/ColorSpec.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// A material of given transparency kinds; draws nothing.
class KindMaterial : public Material {
public:
    // The three flags are independent, so a test can also build combinations such as transparent
    // without transmission.
    KindMaterial(bool transparent, bool transmission, bool volumetric)
        : m_transparent(transparent)
        , m_transmission(transmission)
        , m_volumetric(volumetric)
    {
    }
    // The flags are the whole state, so a copy built from them sorts just like the original.
    std::shared_ptr<Material> clone() const override
    {
        return std::make_shared<KindMaterial>(m_transparent, m_transmission, m_volumetric);
    }
    // Leaves both outputs unwritten, so this material suits tests that sort objects but not ones
    // that read a colour.
    void evaluate(float*, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
    }
    bool isTransparent() const override { return m_transparent; }
    bool hasTransmission() const override { return m_transmission; }
    bool isVolumetric() const override { return m_volumetric; }

private:
    bool m_transparent;
    bool m_transmission;
    bool m_volumetric;
};

/// Triangles of an axis-aligned box (outward winding).
std::shared_ptr<TriangleMeshObject> makeBox(const Vec3f& low, const Vec3f& high)
{
    // Bit 0 of the corner number picks high x, bit 1 high y and bit 2 high z; corner 5, for
    // example, is (high x, low y, high z). The triangle indices rely on this numbering.
    std::vector<float> positions;
    for (int corner = 0; corner < 8; ++corner) {
        positions.push_back(corner & 1 ? high[0] : low[0]);
        positions.push_back(corner & 2 ? high[1] : low[1]);
        positions.push_back(corner & 4 ? high[2] : low[2]);
    }
    // Two triangles per face, in the order low z, high z, low y, high y, low x, high x. For 0, 2,
    // 3 the edges run along +y and then +x, so the normal points to -z, out of the box.
    const std::vector<std::uint32_t> triangles { 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5,
        4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5 };
    return std::make_shared<TriangleMeshObject>(positions, triangles);
}

/// Looking down -z from (0, 0, 10); the plane z = 0 fills the view from -4
/// to 4 on both axes.
Camera cameraAbove(int size)
{
    // A half extent of 4 at distance 10 means a slope of 0.4 per unit of depth; expectedRadiance
    // depends on that ratio.
    Camera camera = test::cameraLookingDown(4.0f);
    camera.setViewport(size, size);
    return camera;
}

// Reduces a list to its names in list order, so that one comparison checks both the members and
// their order, and a failure prints readably.
std::vector<std::wstring> namesOf(const std::vector<Scene::RenderListEntry>& entries)
{
    std::vector<std::wstring> names;
    for (const auto& entry : entries)
        names.push_back(entry.object->getName());
    return names;
}

// Wrong keys or signs show as objects in the wrong order (transparent
// surfaces blended in the wrong order, opaque ones drawn back to front)
// or as objects behind the camera drawn anyway.
TEST(RenderLists, OpaqueNearestFirstTransparentFarthestFirstAndNothingBehindTheNearPlane)
{
    Scene scene;
    const auto opaque = std::make_shared<KindMaterial>(false, false, false);
    const auto coloured = std::make_shared<KindMaterial>(true, true, false);
    const auto volumetric = std::make_shared<KindMaterial>(true, false, true);
    struct Placed {
        const wchar_t* name;
        float z;
        std::shared_ptr<Material> material;
    };
    // The entries are deliberately out of order, so a list that merely kept the insertion order
    // would fail. With the eye at z = 10 the distances are 13 and 6 for the opaque boxes, and 7,
    // 12 and 10 for the transparent ones that should stay.
    const Placed placed[] = {
        { L"opaque far", -3.0f, opaque },
        { L"opaque near", 4.0f, opaque },
        { L"coloured near", 3.0f, coloured },
        { L"volumetric far", -2.0f, volumetric },
        { L"coloured middle", 0.0f, coloured },
        { L"no material", 1.0f, nullptr },
        { L"behind the eye", 12.0f, opaque },
        { L"before the near plane", 9.5f, coloured },
    };
    for (const Placed& p : placed) {
        auto box = makeBox({ -0.5f, -0.5f, -0.1f }, { 0.5f, 0.5f, 0.1f });
        box->setName(p.name);
        box->setPosition({ 0.0f, 0.0f, p.z });
        box->material = p.material;
        scene.addObject(box);
    }
    Scene::RenderLists lists;
    // The camera's viewport size plays no part in the expectations here; its position and
    // direction do.
    Scene::buildRenderLists(lists, scene, cameraAbove(16));

    using Names = std::vector<std::wstring>;
    EXPECT_EQ(namesOf(lists.opaque), (Names { L"opaque near", L"opaque far" }));
    EXPECT_EQ(namesOf(lists.transparent),
        (Names { L"volumetric far", L"coloured middle", L"coloured near" }));
    // The combined list is the opaque list followed by the transparent one, so the transparent
    // surfaces blend over finished opaque ones.
    EXPECT_EQ(namesOf(lists.combined),
        (Names { L"opaque near", L"opaque far", L"volumetric far", L"coloured middle",
            L"coloured near" }));
    EXPECT_EQ(lists.opaqueCount, 2u);
    EXPECT_EQ(lists.transparentCount, 3u);
    // Two of the three transparent boxes have transmission; the volumetric one has none and is the
    // one counted as order independent. The coloured box before the near plane must not be counted
    // either.
    EXPECT_EQ(lists.coloredTransparencyCount, 2u);
    EXPECT_EQ(lists.orderIndependentCount, 1u);
    // A fresh build starts from nothing.
    Scene::buildRenderLists(lists, Scene(), cameraAbove(16));
    EXPECT_TRUE(lists.combined.empty());
    EXPECT_EQ(lists.transparentCount, 0u);
}

using FaceCulling = test::GLTest;

// FaceCullingState remembers the last face and enable flag and calls GL only when a request
// differs from them. It must therefore start out equal to the real GL state, and code that changes
// culling directly makes the two disagree.
TEST_F(FaceCulling, GLHearsOnlyOfChanges)
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    FaceCullingState state(GL_BACK, true);
    // Changed behind the cache's back: an unchanged request must not touch GL.
    glDisable(GL_CULL_FACE);
    state.set(GL_BACK, true);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    struct Step {
        unsigned int face;
        bool enable;
    };
    // The first step has to ask for disabled: the cache still holds enabled while GL is disabled,
    // so an unchanged enable flag would leave them apart. The later steps change one value at a
    // time, first the flag, then the face, then the flag again.
    for (const Step& step : { Step { GL_FRONT, false }, Step { GL_FRONT, true },
             Step { GL_BACK, true }, Step { GL_BACK, false } }) {
        state.set(step.face, step.enable);
        GLint face = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        EXPECT_EQ(static_cast<unsigned int>(face), step.face);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, step.enable);
        EXPECT_EQ(state.getFace(), step.face);
        EXPECT_EQ(state.isEnabled(), step.enable);
    }
    // Puts back the culling state set at the start of the test.
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
}

/// A scene that can be marked busy the way a file read marks it.
class BusyScene : public Scene {
public:
    // Sets the flag directly, without a file or a second thread, so the test can switch between
    // idle and busy on one prepared scene.
    void setBusy(bool busy) { m_busy = busy; }
};

/// What the frame shows of a floor and a slab over it, under a point light.
struct FrameCase {
    const char* name;
    // Goes to the render settings, while the next field goes to the slab object; the light itself
    // casts shadows in each case. A shadow needs both fields to be true.
    bool shadows;
    bool slabCastsShadows;
};

// The floor's 8 units fill the frame, so one pixel covers 0.125 units of it.
constexpr int kFrameSize = 64;
// High enough for the whole floor to lie in the cube map's -z face.
const Vec3f kLightPosition { 2.5f, 1.0f, 8.0f };
const Vec3f kSlabLow { -1.0f, -1.0f, 1.5f };
const Vec3f kSlabHigh { 1.0f, 1.0f, 2.0f };
constexpr float kFloorAlbedo = 0.5f;
constexpr float kSlabAlbedo = 0.25f;

/// Whether the segment from `p` to the light passes through the slab.
bool slabBlocks(const Vec3f& p)
{
    // The segment is p + t * d with t = 0 at the surface and t = 1 at the light. The loop narrows
    // [enter, leave] to the part inside the slab's range on each axis. From (-1.5, 0, 0), d is (4,
    // 1, 8): x gives 0.125 to 0.625, y gives -1 to 1 and z gives 0.1875 to 0.25, so 0.1875 to 0.25
    // remains and the light is hidden.
    float enter = 0.0f;
    float leave = 1.0f;
    for (std::size_t a = 0; a < 3; ++a) {
        const float d = kLightPosition[a] - p[a];
        // The segment runs parallel to these two faces: it lies between them for its whole length
        // or not at all, and dividing by d would be meaningless.
        if (std::abs(d) < 1e-9f) {
            if (p[a] < kSlabLow[a] || p[a] > kSlabHigh[a])
                return false;
            continue;
        }
        float t0 = (kSlabLow[a] - p[a]) / d;
        float t1 = (kSlabHigh[a] - p[a]) / d;
        // With a negative d the segment meets the high face first, so the two crossings trade
        // places.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // The comparison is strict, so a segment that only touches an edge or corner is not blocked.
    return enter < leave;
}

/// Diffuse radiance albedo / pi * cos at the surface seen through (nx, ny)
/// (normalised device coordinates); `inShadow` tells whether the light is
/// hidden there (with shadows drawn).
float expectedRadiance(float nx, float ny, const FrameCase& c, bool* inShadow)
{
    // The slab's top at z = 2 is 8 along the ray, the floor 10.
    Vec3f p { 3.2f * nx, 3.2f * ny, 2.0f };
    float albedo = kSlabAlbedo;
    // A ray that misses the slab's top goes on to the floor. The sides never show, because the eye
    // is above the slab's centre and the nearer top hides them. For example, nx = 0.25 meets the
    // top at 0.8, but nx = 0.5 would be at 1.6 and so lands on the floor at 2.0.
    if (std::abs(p[0]) > 1.0f || std::abs(p[1]) > 1.0f) {
        // The height is set to exactly 0, which lets the shadow test below tell floor from slab
        // with a plain equality.
        p = { 4.0f * nx, 4.0f * ny, 0.0f };
        albedo = kFloorAlbedo;
    }
    const Vec3f toLight { kLightPosition[0] - p[0], kLightPosition[1] - p[1],
        kLightPosition[2] - p[2] };
    const float distance
        = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
    *inShadow = c.shadows && c.slabCastsShadows && p[2] == 0.0f && slabBlocks(p);
    // Both surfaces face +z, so the cosine is the z part of the unit vector to the light. There is
    // no fall-off with distance: the floor right below the light gets 0.5 / pi, about 0.159.
    return *inShadow ? 0.0f : albedo / std::numbers::pi_v<float> * toLight[2] / distance;
}

// Builds, prepares, draws and releases one complete scene per call, so no case inherits shadow
// maps or materials from the one before. The draw result goes to `status`, and the caller must
// check it before trusting the pixels.
ov::Image<float> drawFrame(const FrameCase& c, int& status)
{
    Scene scene;
    auto floorMaterial = DiffuseMaterial::create();
    floorMaterial->setAlbedo(kFloorAlbedo, kFloorAlbedo, kFloorAlbedo);
    auto slabMaterial = DiffuseMaterial::create();
    slabMaterial->setAlbedo(kSlabAlbedo, kSlabAlbedo, kSlabAlbedo);
    scene.addMaterial(floorMaterial);
    scene.addMaterial(slabMaterial);
    // Counter-clockwise seen from above, so the front side faces the camera and the light.
    auto floor = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -4, -4, 0, 4, -4, 0, 4, 4, 0, -4, 4, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    floor->material = floorMaterial;
    auto slab = makeBox(kSlabLow, kSlabHigh);
    slab->material = slabMaterial;
    slab->castsShadows = c.slabCastsShadows;
    scene.addObject(floor);
    scene.addObject(slab);
    auto light = std::make_shared<PointLight>();
    // The floor lies 8 below the light and reaches at most 2.5 + 4 = 6.5 sideways from it along an
    // axis, which stays within the 90 degree face.
    light->position = kLightPosition;
    light->color = { 1.0f, 1.0f, 1.0f };
    light->castsShadows = true;
    scene.addLight(light, true);
    // Lights of the settings' colour space: light colours are render colours.
    utils::ColorMetaData equalEnergy;
    equalEnergy.colorSpace = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy();
    scene.setPointLightColorMetaData(equalEnergy);
    // Without multisampling a pixel holds the value at its centre, which is where the expectation
    // is computed; averaged samples would differ along the slab's outline.
    scene.setNumMultisamples(0);

    RenderSettings settings;
    settings.shadowsEnabled = c.shadows;
    settings.shadowMapSize = 512;
    // Preparation comes first, and with the same settings as the draw, since they decide whether
    // shadows are used.
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);

    GLRenderBase frame;
    status = frame.drawGL(settings, &scene, cameraAbove(kFrameSize), -1);
    // The frame is drawn into the renderer's own framebuffer, so that one has to be bound for
    // reading, and read before the release calls below.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.getResultFramebuffer());
    ov::Image<float> pixels = test::readFramebuffer(kFrameSize, kFrameSize);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame.releaseGL();
    frame.releaseFBOs();
    scene.releaseGL();
    return pixels;
}

using Frame = test::GLTest;

// The first whole frame of prepared meshes: lighting, the shadow step of
// the frame and the casters the settings allow, against the Lambert values
// computed here. Pixels within two of a shadow's edge (where the filtered
// lookup blends) take the frame's value.
TEST_F(Frame, DiffuseMeshesUnderAPointLightMatchTheirLambertValues)
{
    // The last case separates the two switches: shadows are on, yet the slab must leave none.
    const FrameCase cases[] = {
        { "no shadows", false, true },
        { "shadows", true, true },
        { "shadows, slab not a caster", true, false },
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        const ov::Image<float> actual = drawFrame(c, status);
        ASSERT_EQ(status, GLRenderBase::Drawn);
        ov::Image<float> expected(kFrameSize, kFrameSize, 1, 4);
        int shadowed = 0;
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kFrameSize; ++x) {
                // Maps a pixel index to the device coordinate of its centre: 0 becomes 0.5 / 32 -
                // 1 = -0.984. The slab's edge at 1 / 3.2 = 0.3125 falls midway between the centres
                // of pixels 41 and 42, so no centre sits on it.
                const auto ndc = [](float i) { return (i + 0.5f) / (kFrameSize / 2.0f) - 1.0f; };
                bool inShadow = false;
                const float value = expectedRadiance(ndc(float(x)), ndc(float(y)), c, &inShadow);
                shadowed += inShadow ? 1 : 0;
                bool edge = false;
                // Looks at the 5 x 5 neighbourhood. Positions outside the frame are fine, because
                // the neighbour is computed and not read from the picture. The slab counts as
                // unshadowed, so shadow pixels next to its outline are also edge pixels.
                for (float dx = -2.0f; dx <= 2.0f; dx += 1.0f)
                    for (float dy = -2.0f; dy <= 2.0f; dy += 1.0f) {
                        bool neighbour = false;
                        expectedRadiance(ndc(float(x) + dx), ndc(float(y) + dy), c, &neighbour);
                        edge = edge || neighbour != inShadow;
                    }
                for (std::uint64_t ch = 0; ch < 3; ++ch)
                    expected(std::uint64_t(x), std::uint64_t(y), 0, ch)
                        = edge ? actual(std::uint64_t(x), std::uint64_t(y), 0, ch) : value;
                // Alpha is copied from the frame, so it never causes a mismatch.
                expected(std::uint64_t(x), std::uint64_t(y), 0, 3)
                    = actual(std::uint64_t(x), std::uint64_t(y), 0, 3);
            }
        // The count comes from the expectation, not the frame. It makes sure that the shadow case
        // has a real shadow area in view, so that moving the light or slab cannot quietly empty
        // the test.
        EXPECT_EQ(shadowed > 50, c.shadows && c.slabCastsShadows) << shadowed;
        const std::string name = std::string("frame-diffuse-slab-")
            + (c.shadows ? "shadows" : "lit") + (c.slabCastsShadows ? "" : "-no-caster");
        // 2 % of the brightest value.
        EXPECT_TRUE(test::picturesMatch(name, actual, expected, 0.02f * kFloorAlbedo / 3.14159f));
    }
}

// A scene being read from a file must not be drawn half-made, and the
// background must not even clear what the frame shows.
TEST_F(Frame, ABusySceneDrawsNothing)
{
    BusyScene scene;
    auto material = DiffuseMaterial::create();
    scene.addMaterial(material);
    auto box = makeBox({ -1, -1, -1 }, { 1, 1, 1 });
    box->material = material;
    scene.addObject(box);
    scene.addLight(std::make_shared<PointLight>(), true);
    RenderSettings settings;
    // The wireframe outline covers pixels of the object itself.
    settings.silhouetteSelection = false;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    scene.selectObject(box);

    Framebuffer target;
    // The clear colours 0.5, 0.25 and 0.125 are exact in 32-bit floats, which is why the untouched
    // check can compare with equality.
    target.create({ 16, 16 }, GL_RGBA32F, true, true, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, 16, 16);
    const Camera camera = cameraAbove(16);
    struct Pass {
        const char* name;
        std::function<void()> draw;
    };
    const Pass passes[] = {
        { "background", [&] { scene.drawBackground(camera); } },
        { "objects",
            [&] { scene.drawObjects(camera, Scene::Opaque | Scene::Transparent, nullptr); } },
        { "selection", [&] { scene.drawSelection(camera); } },
    };
    // Idle first: the opaque pass builds the lists the selection draws.
    for (bool busy : { false, true }) {
        scene.setBusy(busy);
        // Clearing before each pass keeps the result of one pass from being credited to the next.
        for (const Pass& pass : passes) {
            SCOPED_TRACE(std::string(pass.name) + (busy ? ", busy" : ", idle"));
            glClearColor(0.5f, 0.25f, 0.125f, 1.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            pass.draw();
            const ov::Image<float> pixels = test::readFramebuffer(16, 16);
            bool untouched = true;
            for (std::uint64_t p = 0; p < 16 * 16; ++p)
                untouched = untouched && pixels.getData()[4 * p] == 0.5f
                    && pixels.getData()[4 * p + 1] == 0.25f
                    && pixels.getData()[4 * p + 2] == 0.125f;
            // The idle round must change pixels with each pass; without that, a pass that never
            // draws would also satisfy the busy round.
            EXPECT_EQ(untouched, busy);
        }
    }
    target.unbind();
    target.release();
    // Returns to GL's default stencil state; the write mask also limits what glClear can reset.
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    scene.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview

namespace MIRAVEL::mview {
namespace {

/// A 64 x 32 lat-long picture whose colour is 0.5 + 0.5 d for its
/// direction d: a background pixel tells which direction it shows.
TextureMetaData directionPicture()
{
    TextureMetaData environment;
    environment.floatImage = utils::Texture<float>(64, 32, 1, 3);
    for (std::uint64_t j = 0; j < 32; ++j)
        for (std::uint64_t i = 0; i < 64; ++i) {
            // Angles are taken at texel centres. Column 0 looks almost along +x, column 16 almost
            // along +y, and row 0 almost along +z.
            const float phi = (float(i) + 0.5f) / 64.0f * 2.0f * std::numbers::pi_v<float>;
            const float theta = (float(j) + 0.5f) / 32.0f * std::numbers::pi_v<float>;
            const float d[3] = { std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta),
                std::cos(theta) };
            // Directions range from -1 to 1, so halving and shifting them keeps the colours
            // between 0 and 1.
            for (std::uint64_t c = 0; c < 3; ++c)
                environment.floatImage(i, j, 0, c) = 0.5f + 0.5f * d[c];
        }
    return environment;
}

using Background = test::GLTest;

// The sphere must turn with the view but not move with the eye, and its
// inside must face the camera.
TEST_F(Background, TheCentreShowsTheEnvironmentInTheViewDirectionFromAnyPosition)
{
    Scene scene;
    scene.setEnvironmentMap(directionPicture(), "/envs/directions.exr");
    RenderSettings settings;
    settings.environmentLighting = true;
    settings.numEnvironmentLights = 0;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    // The expected colours need the same conversion as the drawn ones, so the matrix is taken from
    // the scene with the settings it was prepared with.
    const Matrix3f toRender = scene.getLightToRenderSpaceMatrix(settings);

    struct Case {
        Vec3f direction;
        Vec3f up;
        Vec3f position;
    };
    const float s = 1.0f / std::sqrt(3.0f);
    // `up` must not be parallel to the direction, or the cross product below would have length
    // zero; hence y is up for the views along z. The +x view looks at the seam where the picture's
    // first and last columns meet, and the z views look at its poles. The last case repeats the +y
    // view from far away and must give the same colour.
    const Case cases[] = {
        {
            { 1, 0, 0 },
            { 0, 0, 1 },
            { 0, 0, 0 },
        },
        { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 0, 0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 0 } },
        { { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, 0 } },
        { { 0, 0, 1 }, { 0, 1, 0 }, { 0, 0, 0 } },
        { { 0, 0, -1 }, { 0, 1, 0 }, { 0, 0, 0 } },
        { { s, -s, s }, { 0, 0, 1 }, { 0, 0, 0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 3000, -200, 40 } },
    };
    constexpr int kSize = 32;
    Framebuffer target;
    target.create({ kSize, kSize }, GL_RGBA32F, true, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kSize, kSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.direction[0] << ", " << c.direction[1] << ", "
                                          << c.direction[2] << " from " << c.position[0]);
        Camera camera = cameraAbove(kSize);
        camera.position = c.position;
        camera.viewDirection = c.direction;
        const Vec3f& d = c.direction;
        // right = direction x up, and the camera's up is then right x direction. For direction +x
        // and up +z this gives right = -y and up = +z.
        Vec3f right { d[1] * c.up[2] - d[2] * c.up[1], d[2] * c.up[0] - d[0] * c.up[2],
            d[0] * c.up[1] - d[1] * c.up[0] };
        // On the diagonal view the direction and up are not perpendicular, so the product has
        // length 0.816 and must be normalised.
        const float length
            = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
        for (float& r : right)
            r /= length;
        camera.rightVector = right;
        camera.upVector = { right[1] * d[2] - right[2] * d[1], right[2] * d[0] - right[0] * d[2],
            right[0] * d[1] - right[1] * d[0] };
        // Negative values cannot come from the picture, and the alpha of -1 lets the corner check
        // below prove that the background was written there with alpha 0.
        glClearColor(-1, -1, -1, -1);
        glClear(GL_COLOR_BUFFER_BIT);
        scene.drawBackground(camera);
        const ov::Image<float> pixels = test::readFramebuffer(kSize, kSize);
        for (std::size_t i = 0; i < 3; ++i) {
            float expected = 0.0f;
            // The matrix is stored by columns: entry 3 * j + i is the share of input channel j in
            // output channel i.
            for (std::size_t j = 0; j < 3; ++j)
                expected += (0.5f + 0.5f * d[j]) * toRender[3 * j + i];
            float centre = 0.0f;
            // With an even size the view direction passes between the four middle pixels, so their
            // mean stands for the centre.
            for (std::uint64_t y : { kSize / 2 - 1, kSize / 2 })
                for (std::uint64_t x : { kSize / 2 - 1, kSize / 2 })
                    centre += pixels(x, y, 0, i) / 4.0f;
            EXPECT_NEAR(centre, expected, 0.03f) << "channel " << i;
        }
        EXPECT_EQ(pixels(0, 0, 0, 3), 0.0f);
    }
    target.unbind();
    target.release();
    scene.releaseGL();
}

// The sphere does not exist before the first preparation, and its radius is worked out again at a
// later one, so adding an object has no effect on it until the scene is prepared anew.
TEST_F(Background, TheSphereFollowsTheBoundsAtTheNextPreparation)
{
    Scene scene;
    EXPECT_EQ(scene.getEnvironmentSphere(), nullptr);
    const RenderSettings settings;
    const auto prepare = [&] {
        scene.prePrepareGL(settings, nullptr, true);
        scene.prepareGL(settings, nullptr, true, true);
        const TriangleMeshObject* sphere = scene.getEnvironmentSphere();
        EXPECT_NE(sphere, nullptr);
        EXPECT_EQ(sphere->getMesh().positions.size(), 441u);
        EXPECT_TRUE(sphere->prepared);
        EXPECT_FALSE(sphere->isDoubleSided());
        // The z of the first vertex serves as the radius, which relies on the mesh starting at the
        // sphere's +z pole.
        return sphere->getMesh().positions[0][2];
    };
    // The radius for a scene without objects.
    EXPECT_EQ(prepare(), 5000.0f);
    // The farther corner is (3, 4, 5) at a distance of 7.07, against 3.74 for (-1, -2, -3), so the
    // radius becomes about 70.7.
    auto box = makeBox({ -1, -2, -3 }, { 3, 4, 5 });
    box->material = DiffuseMaterial::create();
    scene.addMaterial(box->material);
    scene.addObject(box);
    // Ten times the farther corner of the objects' box.
    EXPECT_FLOAT_EQ(prepare(), 10.0f * std::sqrt(9.0f + 16.0f + 25.0f));
    scene.releaseGL();
    // Releasing keeps the sphere object and only marks it unprepared, so the pointer is still
    // valid here.
    EXPECT_FALSE(scene.getEnvironmentSphere()->prepared);
}

} // namespace
} // namespace MIRAVEL::mview
