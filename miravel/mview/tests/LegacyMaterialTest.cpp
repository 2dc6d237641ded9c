/*
 * Checks materials that shade through a decoder for measured files, with a fake decoder standing
 * in for the real ones. The first tests need no GL: they load a small file, write the material to
 * a stream, read it back and watch which files appear and vanish. A state object shared with the
 * fake is both the input, such as the textures to hand out, and the record of what the material
 * asked for. The later tests run in a GL context and read uniforms, filters and pixels back. In
 * all of them the fake candidates are set before load or read, since that is when a decoder is
 * looked for.
 */
#include "DrawingLookingDown.h"
#include "FakeLegacyDecoder.h"
#include "FullScreenProgram.h"
#include "HeadlessGL.h"
#include "ScratchFolder.h"
#include "TemporaryFolderOverride.h"

#include <miravel/mview/BTFMaterial.h>
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

namespace fs = std::filesystem;
using legacy::btfdecode::DecodedTexture;

using test::readFile;
using test::writeFile;

/// Every file below `folder`, relative to it.
std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).string());
    // Directory iteration has no defined order, so the list is sorted to compare equal to a fixed
    // one.
    std::sort(files.begin(), files.end());
    return files;
}

/// A material file of the fake decoder's format, its scratch folder and a
/// temporary folder of its own.
class LegacyMaterials : public ::testing::Test {
protected:
    // Members are built in declaration order, so the scratch folder exists before the paths
    // derived from it. The override gets its path before the directory is made in the body; that
    // is enough because no material touches it until the tests run.
    LegacyMaterials()
        : m_temporary(m_folder.path() / "tmp")
        , m_override(m_temporary)
    {
        fs::create_directories(m_temporary);
        writeFile(m_folder.path() / "paint.btf", m_bytes);
    }

    // Each call makes a new material from the same file, but all of them report to the one
    // m_state, so its counters and recorded paths add up over a test.
    std::shared_ptr<BTFMaterial> loaded()
    {
        auto material = std::make_shared<BTFMaterial>();
        material->setDecoderCandidates(test::fakeCandidates(m_state));
        material->load((m_folder.path() / "paint.btf").wstring());
        return material;
    }
    /// `material` written to a scene-file block and read into a new one.
    std::shared_ptr<BTFMaterial> writtenAndRead(Material& material)
    {
        // The block goes through a string, so the new material can share nothing with the old one
        // except the fake's state.
        std::ostringstream out;
        material.write(out, nullptr);
        auto back = std::make_shared<BTFMaterial>();
        back->setDecoderCandidates(test::fakeCandidates(m_state));
        std::istringstream in(out.str());
        back->read(in, nullptr, false, 0);
        // Reading must stop exactly at the end of the block: in a scene file other data would
        // follow, and a byte too few or too many would shift it.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
        return back;
    }

    test::ScratchFolder m_folder;
    fs::path m_temporary;
    // Declared after m_folder, so it is destroyed first and the override ends while its folder
    // still exists.
    test::TemporaryFolderOverride m_override;
    std::shared_ptr<test::FakeLegacyState> m_state = std::make_shared<test::FakeLegacyState>();
    // The explicit length keeps the bytes behind the zero. Built from the pointer alone, the
    // string would end after 16 characters, and a copy cut at the zero would go unnoticed.
    const std::string m_bytes = std::string("FAKE legacy file\0with a zero byte", 32);
};

// Follows one material through name, path, size and evaluation, then checks a file no decoder
// accepts and the lookup by class name.
TEST_F(LegacyMaterials, LoadingNamesTheMaterialAndTakesTheDecodersSize)
{
    const auto material = loaded();
    EXPECT_EQ(material->getName(), L"paint.btf");
    EXPECT_EQ(material->getSourcePath(), m_folder.path() / "paint.btf");
    EXPECT_FALSE(material->ownsTemporaryFile());
    EXPECT_EQ(material->getPhysicalSize(), (std::array<float, 2> { 12.5f, 7.25f }));
    EXPECT_EQ(material->getColorDataType(), Material::Reflectance);
    // The decoder gets the view and the light in its own order.
    std::array<float, 3> colour {};
    float alpha = 0.0f;
    // The expected colour is the z of the first direction, the z of the second and the first
    // texture coordinate: 0.8, 0.96 and 0.25. The three differ, so swapped arguments would show.
    material->evaluate(
        colour.data(), &alpha, { 0.6f, 0.0f, 0.8f }, { 0.0f, 0.28f, 0.96f }, { 0.25f, 0.5f }, 1);
    EXPECT_EQ(colour, (std::array<float, 3> { 0.8f, 0.96f, 0.25f }));
    EXPECT_EQ(alpha, 0.75f);

    writeFile(m_folder.path() / "other.btf", "not of any format");
    BTFMaterial refused;
    refused.setDecoderCandidates(test::fakeCandidates(m_state));
    try {
        refused.load((m_folder.path() / "other.btf").wstring());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "Cannot load " + (m_folder.path() / "other.btf").string());
    }
    // A failed load leaves the material without a decoder, not with a half-initialised one.
    EXPECT_EQ(refused.getDecoder(), nullptr);

    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    // The registry is one object for the whole process, so it is emptied before the test and again
    // after it; otherwise the registrations would carry over into other tests.
    registry.clear();
    registerMaterialClasses();
    EXPECT_NE(dynamic_cast<BTFMaterial*>(registry.create("BTF").get()), nullptr);
    EXPECT_EQ(registry.nameOf(*material), "BTF");
    registry.clear();
}

// The copy in the temporary folder belongs to all materials that share it. The test drops the
// holders one by one and checks after each step whether the file is still there.
TEST_F(LegacyMaterials, AReadMaterialWorksFromAPrivateCopyThatTheLastHolderDeletes)
{
    auto source = loaded();
    source->setName(L"Paint");
    auto back = writtenAndRead(*source);
    const fs::path copy = back->getSourcePath();
    EXPECT_EQ(copy.parent_path(), m_temporary);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(copy.filename().string().rfind("tmp_Paint_", 0), 0u) << copy;
    EXPECT_EQ(readFile(copy), m_bytes);
    // The decoder was pointed at the private copy, not at paint.btf, which may not exist where a
    // scene is opened.
    EXPECT_EQ(m_state->loadedPaths.back(), copy.wstring());
    EXPECT_TRUE(back->ownsTemporaryFile());
    EXPECT_EQ(back->getName(), L"Paint");
    EXPECT_EQ(back->getPhysicalSize(), (std::array<float, 2> { 12.5f, 7.25f }));

    // A clone shares the decoder and the copy; saved after its source is
    // gone it still writes the embedded bytes.
    auto clone = std::dynamic_pointer_cast<BTFMaterial>(back->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getDecoder(), back->getDecoder());
    EXPECT_EQ(clone->getSourcePath(), copy);
    // The clone is now the only holder, so the copy has to survive this.
    back.reset();
    ASSERT_TRUE(fs::exists(copy));
    // Writing reads the bytes from the copy, so this works only while the clone keeps that file
    // alive. The result gets a copy of its own, which is why deleting the first one below does not
    // harm it.
    auto again = writtenAndRead(*clone);
    EXPECT_EQ(m_state->loadedBytes, m_bytes);
    clone.reset();
    EXPECT_FALSE(fs::exists(copy)) << "the last holder deletes the copy";
    again.reset();
    EXPECT_TRUE(filesBelow(m_temporary).empty());
    EXPECT_TRUE(fs::exists(m_folder.path() / "paint.btf")) << "a loaded file is never deleted";
}

// The material's name comes from the scene and ends up in the copy's file name, so it must not
// choose the folder, hit an existing link or make two copies collide.
TEST_F(LegacyMaterials, NamesFromTheFileNeitherSteerNorShareTheCopy)
{
    // A link planted where a name-derived copy would go, to a file outside.
    writeFile(m_folder.path() / "victim", "keep");
    fs::create_symlink(m_folder.path() / "victim", m_temporary / "tmp_x");
    // The first name would climb out of the temporary folder if it were used as a path. The
    // repeated x asks for a name that was already used in the round before.
    for (const std::wstring name : { L"../../x", L"x", L"x" }) {
        auto source = loaded();
        source->setName(name);
        auto first = writtenAndRead(*source);
        auto second = writtenAndRead(*source);
        EXPECT_NE(first->getSourcePath(), second->getSourcePath()) << "equal names, two copies";
        // The braced list holds its own shared pointers, but only until the loop ends, so the
        // reset below really drops the last holder of the first copy.
        for (const auto& material : { first, second }) {
            EXPECT_EQ(material->getSourcePath().parent_path(), m_temporary);
            EXPECT_EQ(readFile(material->getSourcePath()), m_bytes);
        }
        first.reset();
        EXPECT_TRUE(fs::exists(second->getSourcePath()));
    }
    // Had a copy been written through the planted link, this file would now hold the material's
    // bytes.
    EXPECT_EQ(readFile(m_folder.path() / "victim"), "keep");
    EXPECT_TRUE(fs::is_symlink(m_temporary / "tmp_x"));
    // All copies of the three rounds are gone, inside and outside the temporary folder. The link
    // is listed too, because it points to a file and not to a directory.
    EXPECT_EQ(filesBelow(m_folder.path()),
        (std::vector<std::string> { "paint.btf", "tmp/tmp_x", "victim" }));
}

// Covers both ends of a round trip: a block that stops early when read, and a source file that is
// gone when written.
TEST_F(LegacyMaterials, ABlockWhoseFileIsGoneOrCutFails)
{
    auto source = loaded();
    std::ostringstream out;
    source->write(out, nullptr);
    const std::string bytes = out.str();
    BTFMaterial back;
    back.setDecoderCandidates(test::fakeCandidates(m_state));
    // Three bytes short, so the block still starts correctly and fails only where its data runs
    // out.
    std::istringstream cut(bytes.substr(0, bytes.size() - 3));
    EXPECT_THROW(back.read(cut, nullptr, false, 0), std::runtime_error);
    // A read that throws must not leave a partly written copy behind.
    EXPECT_TRUE(filesBelow(m_temporary).empty());

    fs::remove(m_folder.path() / "paint.btf");
    std::ostringstream lost;
    // The bytes are fetched from the file at the time of writing, not kept in memory since load,
    // so a removed file makes the write fail instead of storing an empty block.
    EXPECT_THROW(source->write(lost, nullptr), fs::filesystem_error);
}

// The number of textures can change between two preparations. The material then has to replace its
// texture list, the names and the set returned by getTextures together.
TEST_F(LegacyMaterials, ADecoderWithMoreTexturesRebuildsTheListAndTheSet)
{
    auto material = loaded();
    m_state->textures = { DecodedTexture {} };
    m_state->textures[0].halfImages.emplace_back(2, 2, 1, 3);
    m_state->textureCount = 3;
    material->prepareTextures(false, nullptr, nullptr);
    ASSERT_EQ(material->getLegacyTextures().size(), 3u);
    EXPECT_EQ(
        material->getLegacyTextureNames(), (std::vector<std::string> { "tex0", "tex1", "tex2" }));
    // One request for each of the three textures.
    EXPECT_EQ(m_state->textureRequests, 3);
    // Kept only to compare addresses later; it must not be dereferenced once the list has been
    // rebuilt.
    const GLTexture* first = material->getLegacyTextures()[0].get();
    material->prepareTextures(false, nullptr, nullptr);
    EXPECT_EQ(m_state->textureRequests, 3) << "pictures held are not asked again";

    m_state->textureCount = 4;
    material->prepareTextures(false, nullptr, nullptr);
    ASSERT_EQ(material->getLegacyTextures().size(), 4u);
    // A changed count discards the whole list: all four textures are requested anew, not just the
    // added one, so the total goes from 3 to 7.
    EXPECT_EQ(m_state->textureRequests, 3 + 4);
    std::set<GLTexture*> expected;
    for (const auto& texture : material->getLegacyTextures()) {
        expected.insert(texture.get());
        EXPECT_TRUE(texture->hasHostData());
    }
    EXPECT_EQ(material->getTextures(), expected);
    EXPECT_EQ(material->getLegacyTextureNames()[3], "tex3");
    EXPECT_EQ(expected.count(const_cast<GLTexture*>(first)), 0u);
}

// Runs loadTexture over the shapes a decoder may hand out. Several pictures are mip levels, and
// with a third size above 1 the array flag decides between layers and a volume: 4 x 4 x 3 becomes
// a 2D array when it is set and a 3D texture when it is not.
TEST_F(LegacyMaterials, TextureRequestsBecomeTexturesOfTheirShape)
{
    using HalfTexture = utils::Texture<Imath::half>;
    using ByteTexture = utils::Texture<std::uint8_t>;
    struct Case {
        const char* name;
        std::vector<HalfTexture> halves;
        std::vector<ByteTexture> bytes;
        bool isArray;
        unsigned int target; // 0: refused
        int levels;
        std::string error;
    };
    const Case cases[] = {
        { "two halves", { HalfTexture(4, 4, 1, 3), HalfTexture(2, 2, 1, 3) }, {}, false,
            GL_TEXTURE_2D, 2, "" },
        { "two halves as an array", { HalfTexture(4, 4, 1, 3), HalfTexture(2, 2, 1, 3) }, {}, true,
            0, 0, "Mipmapped texture arrays not supported" },
        { "layers", { HalfTexture(4, 4, 3, 3) }, {}, true, GL_TEXTURE_2D_ARRAY, 1, "" },
        { "a volume", { HalfTexture(4, 4, 3, 1) }, {}, false, GL_TEXTURE_3D, 1, "" },
        { "bytes when no halves", {}, { ByteTexture(8, 4, 1, 4) }, false, GL_TEXTURE_2D, 1, "" },
        { "halves before bytes", { HalfTexture(4, 4, 1, 1) }, { ByteTexture(8, 4, 1, 4) }, false,
            GL_TEXTURE_2D, 1, "" },
        { "no pictures", {}, {}, false, 0, 0,
            "getTexture did neither return half nor byte textures" },
    };
    auto material = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedTexture request;
        request.name = "albedo";
        request.halfImages = c.halves;
        request.byteImages = c.bytes;
        request.isArray = c.isArray;
        request.minFilter = GL_LINEAR_MIPMAP_LINEAR;
        request.wrapT = GL_REPEAT;
        // Replaced for each case after the material was loaded, which works because the fake looks
        // at the shared state on every request.
        m_state->textures = { request };
        GLTexture texture;
        std::string name;
        try {
            material->loadTexture(0, texture, name);
            // Reached only without an exception, so a case that expects an error fails here. In
            // the opposite case an unexpected exception fails in the handler, where its text is
            // compared with the empty string.
            EXPECT_EQ(c.error, "");
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.error);
            // A refused request leaves no texture worth checking.
            continue;
        }
        EXPECT_EQ(name, "albedo");
        EXPECT_EQ(texture.getTarget(), c.target);
        EXPECT_EQ(texture.getLevelCount(), c.levels);
        // Half pictures win when both kinds are given, so the component type depends only on
        // whether there are any.
        EXPECT_EQ(texture.getComponentType(),
            unsigned(c.halves.empty() ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT));
        EXPECT_EQ(texture.getMinFilter(), unsigned(GL_LINEAR_MIPMAP_LINEAR));
        EXPECT_EQ(texture.getWrapT(), unsigned(GL_REPEAT));
        EXPECT_EQ(texture.getWrapS(), unsigned(GL_CLAMP_TO_EDGE)) << "the material's default";
        EXPECT_EQ(texture.getId(), 0u) << "not uploaded";
    }
}

// --- GL ----------------------------------------------------------------------------

/// Redirects std::cerr into a string for its lifetime.
class CerrCapture {
public:
    // m_text has to be declared before m_previous: its buffer is handed to std::cerr while
    // m_previous is being initialised.
    CerrCapture()
        : m_previous(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    // The old buffer goes back before m_text is destroyed; otherwise std::cerr would keep writing
    // into a dead one.
    ~CerrCapture() { std::cerr.rdbuf(m_previous); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

using LegacyUniforms = test::GLTest;

// Each case passes a map with one entry and checks both the message and the uniform. A refused
// entry is reported and skipped, not thrown.
TEST_F(LegacyUniforms, OfTheMatricesOnlyMat3IsSetAndMismatchesGoToStderr)
{
    // The sum reads all four uniforms, because the GLSL compiler may drop an unused one, which
    // then has no location.
    test::FullScreenProgram shader("uniform mat3 m3;\nuniform mat3 n3;\nuniform mat4 m4;\n"
                                   "uniform float w[2];\nvoid main() { FragColor = vec4(m3[0][0] "
                                   "+ n3[1][1] + m4[2][2] + w[1]); }\n");
    GLSLShaderProgram& program = shader.program();
    program.use();
    const auto value = [&](const char* name) {
        // Sixteen floats hold the largest uniform here, the mat4. Only the first is returned,
        // which is enough to tell a set uniform from an untouched one.
        std::array<float, 16> v {};
        glGetnUniformfv(program.getId(), program.getUniformLocation(name), sizeof(v), v.data());
        return v[0];
    };
    struct Case {
        LegacyMaterial::LegacyUniformMap map;
        std::string printed;
        const char* uniform;
        float expected;
    };
    // Uniforms start at 0 after linking, so an expected 0 means the entry was not applied. The
    // mat4 is refused although its 16 elements fit; the mat3 needs 9 and gets 4, or an int instead
    // of a vector.
    const Case cases[] = {
        { { { "m3", std::vector<float> { 5, 0, 0, 0, 1, 0, 0, 0, 1 } } }, "", "m3", 5.0f },
        { { { "w", std::vector<float> { 1, 7 } } }, "", "w[1]", 7.0f },
        { { { "m4", std::vector<float>(16, 3.0f) } },
            "error: Property \"m4\": Setting matrix uniforms via property map is not "
            "supported.\n",
            "m4", 0.0f },
        { { { "n3", std::vector<float> { 1, 2, 3, 4 } } },
            "error: Size mismatch for uniform \"n3\": Got vector of 4 elements in property map, "
            "but uniform is declared as mat3 in GLSL program.\n",
            "n3", 0.0f },
        { { { "n3", 2 } },
            "error: Type mismatch for uniform \"n3\": Got property of type 'int' in property "
            "map, but uniform is declared as mat3 in GLSL program.\n",
            "n3", 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uniform);
        CerrCapture capture;
        LegacyMaterial::setUniformsFromPropertyMap(program, c.map);
        EXPECT_EQ(capture.text(), c.printed);
        EXPECT_EQ(value(c.uniform), c.expected);
    }
    program.unbind();
}

using LegacyMaterialGL = test::GLTest;

/// A 4 x 4 square filling the picture, drawn with `material`; the centre
/// pixel's first channel.
float squareCentreValue(std::shared_ptr<Material> material, bool rawTextureCoordinates = false)
{
    constexpr int kSize = 16;
    // A new scene for every call, so a second drawing with the same material prepares and releases
    // its GL objects again.
    Scene scene;
    auto square = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    square->setUseMaterialTextureTransform(rawTextureCoordinates);
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    const ov::Image<float> image = test::drawLookingDown(scene, RenderSettings {}, kSize);
    return image(kSize / 2, kSize / 2, 0, 0);
}

// Draws with the fake's shader code and checks the pixel, which comes out right only if code,
// texture and uniform all arrive.
TEST_F(LegacyMaterialGL, TheDecodersCodeTexturesAndUniformsShadeTheSurface)
{
    const test::ScratchFolder folder;
    writeFile(folder.path() / "grey.btf", "FAKE");
    auto state = std::make_shared<test::FakeLegacyState>();
    DecodedTexture texture;
    texture.halfImages.emplace_back(2, 2, 1, 3);
    for (std::uint64_t i = 0; i < texture.halfImages[0].getElementCount(); ++i)
        texture.halfImages[0].getData()[i] = Imath::half(0.5f);
    texture.minFilter = texture.magFilter = GL_LINEAR;
    texture.wrapS = texture.wrapT = GL_REPEAT;
    state->textures = { texture };
    state->uniforms["f_grey"] = 0.5f;
    auto material = std::make_shared<BTFMaterial>();
    material->setDecoderCandidates(test::fakeCandidates(state));
    material->load((folder.path() / "grey.btf").wstring());
    const std::string fragment = material->getFragmentShaderSource(RenderSettings(), nullptr);
    EXPECT_NE(fragment.find("void main() { FragColor = shade_btf(); }"), std::string::npos);
    const float shaded = squareCentreValue(material);
    // The texture is 0.5 everywhere and f_grey is 0.5, so the product is 0.25. A missing texture
    // or uniform would give another value.
    EXPECT_NEAR(shaded, 0.25f, 0.01f);
    EXPECT_EQ(state->textureRequests, 1);
    // Unpreparing kept the host pictures: drawing again asks nothing.
    for (const auto& legacyTexture : material->getLegacyTextures())
        EXPECT_TRUE(legacyTexture->hasHostData());
    EXPECT_NEAR(squareCentreValue(material), shaded, 1e-5f);
    EXPECT_EQ(state->textureRequests, 1);
}

// The same texture is minified with or without mipmaps, depending on the object drawn, so the
// filter has to be set at each activation.
TEST_F(LegacyMaterialGL, ObjectsWithTheMaterialsTextureTransformUseNoMipmaps)
{
    const test::ScratchFolder folder;
    writeFile(folder.path() / "grey.btf", "FAKE");
    auto state = std::make_shared<test::FakeLegacyState>();
    DecodedTexture texture;
    // A full chain from 4 x 4 over 2 x 2 to 1 x 1, as a texture with a mipmap filter is complete
    // only when all its levels exist.
    texture.halfImages = { utils::Texture<Imath::half>(4, 4, 1, 3),
        utils::Texture<Imath::half>(2, 2, 1, 3), utils::Texture<Imath::half>(1, 1, 1, 3) };
    texture.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    state->textures = { texture };
    auto material = std::make_shared<BTFMaterial>();
    material->setDecoderCandidates(test::fakeCandidates(state));
    material->load((folder.path() / "grey.btf").wstring());
    Scene scene;
    Camera camera;
    const RenderSettings settings;
    material->prePrepareGL(settings, scene);
    material->prepareGL(settings, scene);
    GLTexture& legacyTexture = *material->getLegacyTextures()[0];
    for (const bool raw : { false, true }) {
        TriangleMeshObject object(std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 },
            std::vector<std::uint32_t> { 0, 1, 2 });
        object.setUseMaterialTextureTransform(raw);
        // The counter is passed in and advanced: starting at 1 the single texture takes unit 1,
        // which is queried below, and leaves 2 for the next user.
        int unit = 1;
        material->activate(&object, scene, camera, unit);
        EXPECT_EQ(unit, 2);
        GLint filter = 0;
        glActiveTexture(GL_TEXTURE1);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, raw ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST) << raw;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), legacyTexture.getId());
        material->deactivate();
    }
    // A texture that lost its GL name is uploaded again at activation.
    legacyTexture.releaseGL();
    int unit = 0;
    // The upload uses the pictures kept in host memory. No object is given, which activate has to
    // accept.
    material->activate(nullptr, scene, camera, unit);
    EXPECT_NE(legacyTexture.getId(), 0u);
    material->deactivate();
    // The loop left unit 1 active; the context goes back to the default unit.
    glActiveTexture(GL_TEXTURE0);
    // Releases the GL names of texture and program but keeps the host pictures, so the material
    // can be prepared again without the decoder.
    material->unprepareGL();
    EXPECT_EQ(legacyTexture.getId(), 0u);
    EXPECT_TRUE(legacyTexture.hasHostData());
    EXPECT_EQ(material->getMainProgram().getId(), 0u);
}

} // namespace
} // namespace MIRAVEL::mview
