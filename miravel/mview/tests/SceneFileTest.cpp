/*
 * Saves whole scenes to disk and loads them again, and feeds the reader damaged, cut and oversized
 * files. The fixture gives each test an empty folder and helpers that fill a scene, write it, or
 * splice foreign colour data into a written file. Tests of good files compare the loaded scene,
 * the rewritten bytes or the output of a separate Python reader. Tests of bad files compare the
 * error text, and several check as well that the scene or the old file was left untouched.
 */
#include "SceneFileBytes.h"
#include "ScratchFolder.h"

#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/Progress.h>

#include <ov/base/PathText.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

using test::readFile;
using test::writeFile;

using test::errorOf;

// Runs a shell command and returns what it prints to standard output. If the command cannot start
// or ends with an error, that is put into the returned text, so the caller's comparison with the
// expected output fails and shows the reason.
std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    return status == 0 ? output : output + "exit status " + std::to_string(status);
}

// Builds a unit square in the plane z = 0 from two triangles that share the diagonal from corner 0
// to corner 2. Four corners and two triangles are the counts that the tests expect to find again
// after loading.
std::shared_ptr<TriangleMeshObject> quad(const std::wstring& name)
{
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    // This is a copy, so the changes below reach the object only through setMesh.
    SimpleTriMesh<float> mesh = object->getMesh();
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    // Each corner has its own texture coordinate at the same index, so both index lists can be the
    // same. The coordinates have to be in place before the tangents are computed, since tangents
    // follow the texture directions.
    mesh.texCoordTriangles = mesh.positionTriangles;
    mesh.computeNormalsAndTangents();
    object->setMesh(mesh);
    object->setName(name);
    return object;
}

/// The spectra of a scene's colour data, named for a table of cases.
struct ColourSpectra {
    // Shown by SCOPED_TRACE when a case fails. Cases that leave the material or training spectra
    // as {} store them as arrays of size 0 x 0.
    const char* name;
    ov::SpectrumArray responses, spectra, materialSpectra;
};

class SceneFileTest : public ::testing::Test {
protected:
    // The reader finds a material's class by its stored name, so the classes must be registered
    // before any file is read. The folder is removed first because leftovers of an earlier run
    // would upset the test that counts its entries.
    void SetUp() override
    {
        registerMaterialClasses();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::path(::testing::TempDir()) / "scene-file" / info->name();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }

    // Only joins the names; nothing is created, so it serves for files that are meant to be
    // missing too.
    fs::path path(const std::string& name) const { return m_folder / name; }

    /// Display name "Zoë", a 16 x 8 x 1 environment, a camera, two Diffuse
    /// materials both named Paint, an invisible mesh and one of scale 2.
    void fillScene(Scene& scene, SceneInfo& info)
    {
        scene.setDisplayName(L"Zo\u00EB");
        auto picture = std::make_shared<EnvironmentPicture>();
        // 16 x 8 pixels of one channel make 128 values. Value i is 0.5 * i, so the last one is
        // 63.5, which the round trip looks for.
        picture->image.resize(ov::ImageDimensions { 16, 8, 1, 1 });
        for (std::uint64_t i = 0; i < 128; ++i)
            picture->image.getData()[i] = 0.5f * float(i);
        // The slash and the colon in this name have to be escaped in the file and restored on
        // loading.
        scene.setEnvironmentMap(picture, L"skies/noon:1.exr");
        utils::ColorMetaData environmentColour;
        environmentColour.hasColorSpace = false;
        scene.setEnvironmentColorMetaData(environmentColour);

        auto first = DiffuseMaterial::create();
        first->setName(L"Paint");
        // Comes back as a physical size of 2 by 4, the reciprocals of 0.5 and 0.25.
        first->setResolution(0.5f, 0.25f);
        auto second = DiffuseMaterial::create();
        second->isDefault = true;
        scene.addMaterial(first);
        scene.addMaterial(second);
        // Named only after it was added, so that the scene really holds two materials called Paint
        // and the file stores the name twice.
        second->setName(L"Paint");

        auto hidden = quad(L"hidden");
        hidden->visible = false;
        hidden->material = first;
        auto large = quad(L"large");
        large->setScale(2.0f);
        large->setPosition({ 1, 2, 3 });
        large->material = second;
        scene.addObject(hidden);
        scene.addObject(large);

        info.saveCamera = true;
        info.saveEnvironment = true;
        Camera& camera = info.camera;
        camera.position = { 1, 2, 3 };
        camera.viewDirection = { 0, 0, -1 };
        camera.upVector = { 0, 1, 0 };
        camera.rightVector = { 1, 0, 0 };
        camera.nearDistance = 0.1f;
        camera.farDistance = 100.0f;
        camera.horizontalFov = 0.9f;
        camera.verticalFov = 0.6f;
        camera.viewportWidth = 640;
        // A negative height shows that the sign survives the file.
        camera.viewportHeight = -480;
        camera.focalLength = 35.0f;
        camera.useScreen = true;
        camera.screenUpperLeft = { -1, 1, 0 };
    }

    // Leaves the file in the test's folder and also returns its bytes, so a test can load it by
    // path or cut and alter the text.
    std::string writtenScene()
    {
        Scene scene;
        SceneInfo info;
        fillScene(scene, info);
        SceneFile::write(scene, path("scene.mvs"), info, nullptr);
        return readFile(path("scene.mvs"));
    }

    /// A scene file the project writes, with colour data of the given
    /// spectra (and no colour space) for its environment's. Spliced in for
    /// the scene's own colour block: setting it on the scene would do the
    /// colour work once more, and refuse data that only the reader is to
    /// refuse.
    std::string sceneWithColour(const ColourSpectra& spectra)
    {
        utils::ColorMetaData colour;
        colour.hasColorSpace = false;
        colour.responses = spectra.responses;
        colour.spectra = spectra.spectra;
        colour.materialSpectra = spectra.materialSpectra;
        std::ostringstream out;
        SceneFile::writeColorMetaData(out, colour);
        Scene scene;
        SceneFile::write(scene, path("colour.mvs"), SceneInfo(), nullptr);
        std::string file = readFile(path("colour.mvs"));
        // The scene's own colour data is written a second time on its own, which gives exactly the
        // bytes to look for in the file. The replacement may be longer or shorter than the block
        // it takes the place of.
        std::ostringstream plain;
        SceneFile::writeColorMetaData(plain, scene.getEnvironmentColorMetaData());
        const std::size_t block = file.find(plain.str());
        EXPECT_NE(block, std::string::npos);
        // replace would throw for a position of npos. The expectation above has then already
        // marked the test as failed, and the file is returned as it was.
        if (block != std::string::npos)
            file.replace(block, plain.str().size(), out.str());
        return file;
    }

    fs::path m_folder;
};

TEST_F(SceneFileTest, RoundTripKeepsEveryBlockAndRenamesDuplicates)
{
    const std::string original = writtenScene();
    Scene scene;
    SceneInfo info;
    // Loading has to replace this name, not keep it.
    scene.setDisplayName(L"old");
    scene.load(path("scene.mvs"), info, nullptr, 0);

    EXPECT_EQ(scene.getDisplayName(), L"Zo\u00EB");
    EXPECT_EQ(scene.getFileVersion(), 5u);
    const auto environment = scene.getEnvironmentPicture();
    ASSERT_TRUE(environment);
    const auto& image = environment->image;
    EXPECT_EQ(image.getWidth(), 16u);
    EXPECT_EQ(image.getHeight(), 8u);
    EXPECT_EQ(image.getData()[127], 63.5f);
    EXPECT_EQ(scene.getEnvironmentPath(), L"skies/noon:1.exr");
    EXPECT_FALSE(scene.getEnvironmentColorMetaData().hasColorSpace);

    EXPECT_TRUE(info.hasCamera);
    // The values checked here come from the start and from the end of what fillScene sets, so a
    // field that was skipped or shifted would show.
    EXPECT_EQ(info.camera.position, (CameraVector { 1, 2, 3 }));
    EXPECT_EQ(info.camera.viewportHeight, -480);
    EXPECT_EQ(info.camera.verticalFov, 0.6f);
    EXPECT_EQ(info.camera.focalLength, 35.0f);
    EXPECT_TRUE(info.camera.useScreen);
    EXPECT_EQ(info.camera.screenUpperLeft, (CameraVector { -1, 1, 0 }));

    const auto& materials = scene.getMaterials().getMaterials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0]->getName(), L"Paint");
    // The file holds Paint twice; the second one gets a number when it is added to the loaded
    // scene.
    EXPECT_EQ(materials[1]->getName(), L"Paint (1)");
    EXPECT_EQ(materials[0]->getPhysicalSize(), (std::array<float, 2> { 2.0f, 4.0f }));
    EXPECT_TRUE(materials[1]->isDefault);

    const auto& objects = scene.getObjects().getObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->getName(), L"hidden");
    EXPECT_FALSE(objects[0]->visible);
    // The invisible object is stored as block version 4 and the visible one as version 2, and
    // loading keeps each number. That matters for the rewrite below, which has to give the same
    // bytes.
    EXPECT_EQ(objects[0]->getBlockVersion(), 4u);
    EXPECT_EQ(objects[1]->getBlockVersion(), 2u);
    EXPECT_EQ(objects[1]->getScale(), 2.0f);
    EXPECT_EQ(objects[1]->getPosition(), (std::array<float, 3> { 1, 2, 3 }));
    // both stored the name Paint, which is the first material's
    EXPECT_EQ(objects[0]->material, materials[0]);
    // The large object had the second material before saving. Objects refer to materials by name
    // only, so with two equal names the first match wins.
    EXPECT_EQ(objects[1]->material, materials[0]);
    const auto* mesh = dynamic_cast<const TriangleMeshObject*>(objects[1].get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMesh().positionTriangles.size(), 2u);
    EXPECT_EQ(mesh->getMesh().normals.size(), 4u);

    // Rewritten, only the second material's new name differs.
    info.saveCamera = info.saveEnvironment = true;
    SceneFile::write(scene, path("again.mvs"), info, nullptr);
    std::string expected = original;
    const std::string paint = Bytes().string("Paint").str();
    // The pattern includes the four length bytes, so it matches a whole stored string. Materials
    // precede objects in the file, hence the first match is the first material and the second is
    // the one renamed. The length goes from 5 to 9 with the new name.
    const std::size_t second = expected.find(paint, expected.find(paint) + 1);
    ASSERT_NE(second, std::string::npos);
    expected.replace(second, paint.size(), Bytes().string("Paint (1)").str());
    EXPECT_TRUE(readFile(path("again.mvs")) == expected);
}

TEST_F(SceneFileTest, AnIndependentReaderWalksEveryBlock)
{
    writtenScene();
    // The macros are string literals, which the compiler joins into one command: the interpreter,
    // a space, and the path of the script.
    const std::string output = runCommand(
        std::string(MVIEW_PYTHON " " MVIEW_TEST_SOURCE_DIR "/tools/walk_scene_file.py ")
        + path("scene.mvs").string());
    // The script shares no code with the reader under test, so a mistake made alike in writer and
    // reader still shows. It prints the environment name in its stored, escaped form and the
    // display name as UTF-8. The camera's 144 is its size without the four bytes that state it.
    EXPECT_EQ(output,
        "scene version 5\n"
        "name Zo\xC3\xAB\n"
        "environment 16x8x1x1 raw skies<U+002F>noon<U+003A>1.exr\n"
        "camera 144\n"
        "material Diffuse Paint\n"
        "material Diffuse Paint\n"
        "object TriMesh hidden version 4 4,4,4,4,2,2,2 material Paint\n"
        "object TriMesh large version 2 4,4,4,4,2,2,2 material Paint\n"
        "compressed blocks 18\n");
}

TEST_F(SceneFileTest, AFileBackedMaterialCarriesItsWholeMaterialFile)
{
    Scene scene;
    SceneInfo info;
    // Loads one item of a material file and keeps a link to its source. The scene file must then
    // hold the whole of that material file, so that it can be loaded where the original is absent.
    auto material = std::make_shared<LumfMaterial>();
    material->loadFromFileItem((fs::path(MVIEW_LUMF_FIXTURE_DIR) / "svbrdf-fixture.lumf").wstring(),
        "coated", 0, nullptr, false, true);
    material->setName(L"Coat");
    scene.addMaterial(material);
    SceneFile::write(scene, path("lumf.mvs"), info, nullptr);

    Scene back;
    back.load(path("lumf.mvs"), info, nullptr, 1);
    const auto& materials = back.getMaterials().getMaterials();
    ASSERT_EQ(materials.size(), 1u);
    const auto* read = dynamic_cast<const LumfMaterial*>(materials[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), L"Coat");
    EXPECT_NE(read->getTextureDecoder(), nullptr);
    // After loading, the source is a block of bytes in memory and no longer a file on disk.
    const auto* blob = dynamic_cast<const LumfMaterial::LumfBlobSource*>(read->getSource().get());
    ASSERT_NE(blob, nullptr);

    const std::string output = runCommand(
        std::string(MVIEW_PYTHON " " MVIEW_TEST_SOURCE_DIR "/tools/walk_scene_file.py ")
        + path("lumf.mvs").string());
    // The size printed by the script is compared with the number of bytes the loaded material
    // holds, which ties both readers to the same embedded file.
    EXPECT_EQ(output,
        "scene version 5\n"
        "name \n"
        "material LUMF Coat embeds coated 0 hdf5 "
            + std::to_string(blob->getBytes().size())
            + "\n"
              "compressed blocks 13\n");

    // Written again from the embedded bytes, the file stays as it was.
    SceneFile::write(back, path("again.mvs"), info, nullptr);
    EXPECT_TRUE(readFile(path("again.mvs")) == readFile(path("lumf.mvs")));
}

TEST_F(SceneFileTest, ACutFileFailsWhereverItEnds)
{
    const std::string file = writtenScene();
    // One scene takes every cut, as the viewer's one scene takes every file
    // opened: a read that failed part-way must not make the next one pass.
    Scene scene;
    // Runs from the empty file to the one that lacks just its last byte. Every one of these must
    // throw, so no part of the file may be optional at its end or be accepted half read.
    for (std::size_t length = 0; length < file.size(); ++length) {
        SceneInfo info;
        std::istringstream in(file.substr(0, length));
        EXPECT_THROW(SceneFile::read(scene, in, info, nullptr, 0), std::runtime_error)
            << "cut after " << length << " bytes";
    }
}

// The block that default colour metadata produces. Crafted headers need a valid one, or the reader
// would fail there and never reach the damage under test.
std::string colourBlock()
{
    std::ostringstream out;
    SceneFile::writeColorMetaData(out, utils::ColorMetaData());
    return out.str();
}

/// A version-4 header (no display name) with the given counts.
Bytes header(std::uint32_t materials, std::uint32_t objects, std::uint32_t camera)
{
    // The third number is the environment flag, 0 for none, followed by the counts of materials
    // and objects and the camera flag. The callers append the camera, material or object data that
    // is to be refused.
    Bytes bytes;
    bytes.text("MVSC").put(std::uint32_t(4)).put(std::uint32_t(0)).put(materials).put(objects);
    bytes.put(camera).text(colourBlock());
    return bytes;
}

TEST_F(SceneFileTest, DamagedFilesFailWithTheirMessages)
{
    std::ostringstream objectBase;
    // The qualified call bypasses the override of the mesh class and writes just the part common
    // to all objects, which begins with the version. Setting its first byte to 5 makes it newer
    // than the reader knows. The material below is treated the same way.
    quad(L"q")->SceneObject::write(objectBase, nullptr);
    std::string newerObject = objectBase.str();
    newerObject[0] = 5;
    std::ostringstream materialBase;
    DiffuseMaterial::create()->Material::write(materialBase, nullptr);
    std::string newerMaterial = materialBase.str();
    newerMaterial[0] = 5;

    // The camera sizes lie just outside what is accepted: 72 and 144 are read, 71 and 145 are not.
    // The name length of 2049 has no bytes behind it, so it must be refused before reading on. In
    // the last case one 64-bit zero fills both the material and the object count, and the picture
    // claims 5 x 5 values that do not follow.
    const std::pair<std::string, const char*> cases[] = {
        { "MVSX", "Not a valid scene file" },
        { Bytes().text("MVSC").put(std::uint32_t(6)).str(), "Version number too high!" },
        { Bytes().text("MVSC").put(std::uint32_t(5)).put(std::uint16_t(2049)).str(),
            "File corrupted: display name more than 2048 bytes-long!" },
        { header(0, 0, 1).put(std::uint32_t(71)).str(), "Sizeof camera does not match" },
        { header(0, 0, 1).put(std::uint32_t(145)).str(), "Sizeof camera does not match" },
        { header(1, 0, 0).string("Foo").str(), "Unknown material class Foo" },
        { header(0, 1, 0).string("Bar").str(), "Unknown object class Bar" },
        { header(1, 0, 0).string("Diffuse").text(newerMaterial).str(),
            "Unsupported material version in file" },
        { header(0, 1, 0).string("TriMesh").text(newerObject).str(),
            "Unsupported object version in file" },
        // a raw environment larger than the input
        { Bytes()
                .text("MVSC")
                .put(std::uint32_t(4))
                .put(std::uint32_t(1))
                .put(std::uint64_t(0))
                .put(std::uint32_t(0))
                .put(std::uint32_t(5))
                .put(std::uint32_t(5))
                .put(std::uint32_t(1))
                .put(std::uint32_t(1))
                .str(),
            "IO error" },
    };
    for (const auto& [bytes, message] : cases) {
        Scene scene;
        SceneInfo info;
        std::istringstream in(bytes);
        EXPECT_EQ(errorOf([&] { SceneFile::read(scene, in, info, nullptr, 0); }), message);
    }
}

TEST_F(SceneFileTest, AFourChannelEnvironmentFailsAsABadFile)
{
    // The scene refuses the picture but keeps it, so the writer stores it.
    Scene scene;
    auto picture = std::make_shared<EnvironmentPicture>();
    picture->image.resize(ov::ImageDimensions { 2, 1, 1, 4 });
    // The scene throws invalid_argument, which errorOf would not catch, as it handles runtime
    // errors only. Reading must therefore detect the channel count itself and report it as a fault
    // of the file.
    EXPECT_THROW(scene.setEnvironmentMap(picture, L"four.exr"), std::invalid_argument);
    SceneInfo info;
    info.saveEnvironment = true;
    SceneFile::write(scene, path("four.mvs"), info, nullptr);

    Scene back;
    std::istringstream in(readFile(path("four.mvs")));
    EXPECT_EQ(errorOf([&] { SceneFile::read(back, in, info, nullptr, 0); }),
        "Unsupported environment map channel count in file");
    // The refused picture must not have reached the scene.
    EXPECT_TRUE(back.getEnvironment().getMap().getLatLong().isEmpty());
}

TEST_F(SceneFileTest, ManySpectraOverNoWavelengthsFailBeforeTheColourWork)
{
    Scene scene;
    SceneInfo info;
    SceneFile::write(scene, path("plain.mvs"), info, nullptr);
    std::string file = readFile(path("plain.mvs"));
    // Magic, version, display-name length, four counts, then the colour
    // block's version, flag, primaries and white point.
    const std::size_t firstSpectrumCount = 4 + 4 + 2 + 16 + 40;
    // Both counts of the first spectrum array are zero in an empty scene. Checking this guards the
    // offset: if the layout changes, the test stops here and does not overwrite some other field.
    ASSERT_EQ(file.substr(firstSpectrumCount, 8), std::string(8, '\0'));
    // The number of wavelengths stays 0, so the array needs no data at all and neither its size
    // nor the product of the counts looks wrong.
    const std::uint32_t declared = 48128;
    std::memcpy(file.data() + firstSpectrumCount, &declared, 4);
    // Bytes enough behind it that only the bound can refuse the count, as
    // in a scene of some materials and objects.
    file += std::string(2048, '\0');

    Scene back;
    const ov::ColorMatrix toXYZ = back.getEnvironment().getToXYZ();
    std::istringstream in(file);
    EXPECT_EQ(errorOf([&] { SceneFile::read(back, in, info, nullptr, 0); }), "File corrupt");
    // An unchanged matrix shows that the file was refused before the scene's colours were touched.
    EXPECT_EQ(back.getEnvironment().getToXYZ(), toXYZ);
}

// The colour work once decomposed a square matrix of the response count,
// taking minutes for a camera of thousands of responses; its rank is bounded
// by the training spectra and the wavelengths as well. More responses than
// any camera records are a damaged file.
TEST_F(SceneFileTest, CamerasOfManyResponsesAreReadOrRefusedAtOnce)
{
    const struct {
        int responses, wavelengths;
        const char* error;
    } cases[] = {
        { 1024, 36, "no error" },
        { int(SceneFile::kMostResponses) + 1, 8, "File corrupt" },
        { 4096, 8, "File corrupt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.responses) + " responses");
        utils::ColorMetaData colour;
        colour.hasColorSpace = false;
        colour.responses.wavelengths
            = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(c.wavelengths));
        colour.responses.values.resize(c.responses, c.wavelengths);
        // The values repeat with a period of 11 and lie between 0.1 and 1.1. For r = 1 and w = 2
        // the remainder of 13 is 2, which gives 0.3.
        for (int r = 0; r < c.responses; ++r)
            for (int w = 0; w < c.wavelengths; ++w)
                colour.responses.values(r, w) = 0.1f + float((r * 7 + w * 3) % 11) / 10.0f;
        Scene scene;
        // The scene itself accepts more responses than the reader does, so these files can be made
        // with the normal writer.
        scene.setEnvironmentColorMetaData(colour);
        SceneInfo info;
        SceneFile::write(scene, path("camera.mvs"), info, nullptr);

        Scene back;
        std::istringstream in(readFile(path("camera.mvs")));
        EXPECT_EQ(errorOf([&] { SceneFile::read(back, in, info, nullptr, 0); }), c.error);
        const SceneEnvironment::MatrixXdR& transform = back.getEnvironment().getSpectralTransform();
        // Checked in the refused cases as well, where the scene must still have a usable
        // transform.
        EXPECT_TRUE(transform.allFinite());
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        if (c.error == std::string("no error")) {
            EXPECT_EQ(back.getEnvironmentColorMetaData().responses.values, colour.responses.values);
            EXPECT_EQ(transform.rows(), c.responses);
        } else {
            // A refused file leaves none of its responses behind in the scene.
            EXPECT_EQ(back.getEnvironmentColorMetaData().responses.values.rows(), 0);
        }
    }
}

// Spectra of the counts, at wavelengths from `first` to `last` nm, of
// values that vary along both.
ov::SpectrumArray spectraOf(int count, int wavelengths, float first, float last)
{
    ov::SpectrumArray spectra;
    spectra.wavelengths
        = ov::getRegularWavelengths(first, last, ov::WavelengthCount(std::size_t(wavelengths)));
    spectra.values.resize(count, wavelengths);
    // Fills the matrix through one running pointer, which relies on the rows being stored one
    // after the other: the inner loop goes along the wavelengths of one spectrum.
    float* value = spectra.values.data();
    for (int r = 0; r < count; ++r)
        for (int w = 0; w < wavelengths; ++w)
            *value++ = 0.1f + float((r * 7 + w * 3) % 11) / 10.0f;
    return spectra;
}

// The spectra with wavelength `index` moved to `nm`.
ov::SpectrumArray withWavelength(ov::SpectrumArray spectra, int index, float nm)
{
    // The array was passed by value, so the caller's own spectra stay as they were.
    spectra.wavelengths[index] = nm;
    return spectra;
}

// The colour work once smoothed every spectrum through a square matrix of
// its wavelength count, so that a camera with fine light spectra took
// minutes to read. The largest arrays the bounds allow read at once.
TEST_F(SceneFileTest, TheLargestSpectraAreReadAtOnce)
{
    const int most = int(SceneFile::kMostWavelengths);
    // The total number of values is limited as well, so with the most wavelengths this is the
    // highest number of spectra that still fits.
    const int manySpectra = int(SceneFile::kMostSpectralValues / SceneFile::kMostWavelengths);
    // The cases push different limits: the number of spectra, the number of wavelengths, the
    // number of responses, and the reach of the smoothing. In the last one the first response step
    // is a little over 20 nm and the first step of the spectra about 0.001 nm, a ratio of around
    // 20000.
    const ColourSpectra cases[] = {
        { "a camera over 8 wavelengths, fine light spectra", spectraOf(3, 8, 400, 700),
            spectraOf(int(SceneFile::kMostSpectra), 1024, 380, 780), {} },
        { "a camera over many wavelengths, fine material spectra", spectraOf(3, most, 380, 780), {},
            spectraOf(manySpectra, most, 380, 780) },
        { "many responses and spectra over many wavelengths",
            spectraOf(int(SceneFile::kMostResponses), most, 380, 780),
            spectraOf(manySpectra, most, 360, 830), spectraOf(manySpectra, most, 380, 780) },
        // Spectra are smoothed over a reach of the first response step over
        // their own first step: here every sample, for each of thousands of
        // response wavelengths.
        { "responses of a wide first step, spectra of a tiny one",
            withWavelength(spectraOf(3, most, 400, 780), 0, 380),
            withWavelength(spectraOf(manySpectra, most, 380, 780), 1, 380.001f), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneInfo info;
        Scene back;
        std::istringstream in(sceneWithColour(c));
        // How long the read takes is bench/mview-scene-file's to show; a
        // clock here fails on a loaded machine and proves nothing.
        EXPECT_EQ(errorOf([&] { SceneFile::read(back, in, info, nullptr, 0); }), "no error");
        const SceneEnvironment::MatrixXdR& transform = back.getEnvironment().getSpectralTransform();
        // The transform has one row for each camera response, however many spectra and wavelengths
        // went into it.
        EXPECT_EQ(transform.rows(), c.responses.values.rows());
        EXPECT_TRUE(transform.allFinite());
        EXPECT_TRUE(back.getEnvironmentColorMetaData().spectra.values == c.spectra.values);
    }
}

// The colour work interpolates spectra between neighbouring wavelengths: a
// repeated one turned the camera matrix, the spectral transform and the
// system response into NaN, a descending one into colours of other
// wavelengths.
TEST_F(SceneFileTest, WavelengthsThatDoNotStrictlyAscendAreADamagedFile)
{
    // Turns wavelengths a, b into a, a, b, b, with the values of each column doubled alongside.
    // Every step within a pair is then zero, while the array is otherwise consistent.
    const auto twice = [](const ov::SpectrumArray& spectra) {
        ov::SpectrumArray doubled { ov::VectorXf(2 * spectra.wavelengths.size()),
            ov::RowMajorMatrixXf(spectra.values.rows(), 2 * spectra.values.cols()) };
        for (Eigen::Index w = 0; w < spectra.wavelengths.size(); ++w)
            for (const Eigen::Index copy : { 2 * w, 2 * w + 1 }) {
                doubled.wavelengths[copy] = spectra.wavelengths[w];
                doubled.values.col(copy) = spectra.values.col(w);
            }
        return doubled;
    };
    // Reverses only the wavelengths; the values stay in place, so the array keeps its size and
    // only the order is wrong.
    const auto reversed = [](ov::SpectrumArray spectra) {
        spectra.wavelengths.reverseInPlace();
        return spectra;
    };
    const ov::SpectrumArray camera = spectraOf(3, 8, 400, 700);
    const ov::SpectrumArray light = spectraOf(4, 16, 380, 780);
    // Each of the three arrays gets its turn, so a check that covers only some of them would fail.
    // Moving index 2 to 500 gives 400, 500, 500, 700, 800. Any comparison with NaN is false, so a
    // test for a next wavelength that is smaller or equal would let the last case through.
    const ColourSpectra cases[] = {
        { "responses at each wavelength twice", twice(camera), light, {} },
        { "descending responses", reversed(camera), light, {} },
        { "training spectra at each wavelength twice", camera, twice(light), {} },
        { "descending training spectra", camera, reversed(light), {} },
        // at 400, 500, 600, 700 and 800 nm
        { "one repeated material wavelength", camera, light,
            withWavelength(spectraOf(2, 5, 400, 800), 2, 500) },
        { "a material wavelength that is not a number", camera, light,
            withWavelength(spectraOf(2, 5, 400, 800), 0, std::numeric_limits<float>::quiet_NaN()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene back;
        const ov::ColorMatrix toXYZ = back.getEnvironment().getToXYZ();
        SceneInfo info;
        std::istringstream in(sceneWithColour(c));
        EXPECT_EQ(errorOf([&] { SceneFile::read(back, in, info, nullptr, 0); }), "File corrupt");
        // The bad spectra must be refused before they take part in any calculation, so the matrix
        // is still the one of a new scene.
        EXPECT_EQ(back.getEnvironment().getToXYZ(), toXYZ);
        EXPECT_TRUE(back.getEnvironment().getSpectralTransform().allFinite());
    }
}

TEST_F(SceneFileTest, ShortCameraBlocksKeepTheMetadataOfTheFieldsOfView)
{
    Camera camera;
    camera.horizontalFov = 1.0f;
    camera.verticalFov = 0.5f;
    // Stored beyond the first 72 bytes, so the short block loses it. The reader must not bring it
    // back, but work out the focal length from the two angles.
    camera.focalLength = 12.0f;
    std::ostringstream out;
    SceneFile::writeCamera(out, camera);
    std::string bytes = out.str();
    // Four bytes for the size and 144 for the camera.
    ASSERT_EQ(bytes.size(), 148u);
    // The size is stored low byte first and 144 fits in one byte, so one assignment makes it 72.
    // The data is then cut to match, which keeps size and content in agreement.
    bytes[0] = 72;
    bytes.resize(4 + 72);
    std::istringstream in(bytes);
    Camera back;
    SceneFile::readCamera(in, back);
    // The expected values come from the same two angles, so the test needs no film size written
    // out by hand.
    const CameraMetaData fromAngles(1.0f, 0.5f, { 0, 0, 0 });
    EXPECT_EQ(back.focalLength, fromAngles.focalLength);
    EXPECT_EQ(back.filmWidth, fromAngles.filmWidth);
    EXPECT_EQ(back.horizontalFov, 1.0f);
}

TEST_F(SceneFileTest, DisplayNamesUpTo2048BytesAreWritten)
{
    for (std::size_t length : { std::size_t(2048), std::size_t(2049) }) {
        // Every round starts with an existing file, to show that a refused name leaves it alone
        // and an accepted one replaces it.
        writeFile(path("named.mvs"), "previous content");
        Scene scene;
        // The letter n takes one byte in UTF-8, so the number of characters is also the number of
        // bytes that the limit counts.
        scene.setDisplayName(std::wstring(length, L'n'));
        const std::string error
            = errorOf([&] { SceneFile::write(scene, path("named.mvs"), SceneInfo(), nullptr); });
        if (length == 2049) {
            EXPECT_EQ(error, "display name may not be longer than 2048 bytes in UTF8!");
            EXPECT_EQ(readFile(path("named.mvs")), "previous content");
            continue;
        }
        EXPECT_EQ(error, "no error");
        Scene back;
        SceneInfo info;
        back.load(path("named.mvs"), info, nullptr, 0);
        EXPECT_EQ(back.getDisplayName().size(), 2048u);
        // A default SceneInfo asks for no camera, and the loaded file reports that it has none.
        EXPECT_FALSE(info.hasCamera);
    }
}

TEST_F(SceneFileTest, AFailingSaveLeavesTheOldFileAndNoTemporaryFile)
{
    writeFile(path("kept.mvs"), "previous content");
    Scene scene;
    scene.addObject(quad(L"q"));
    // a folder in the way makes the final rename fail after a complete write
    fs::create_directories(path("folder.mvs"));
    // Only the fact that it fails is checked, since the text of a rename error comes from the
    // system.
    EXPECT_NE(errorOf([&] { SceneFile::write(scene, path("folder.mvs"), SceneInfo(), nullptr); }),
        "no error");
    EXPECT_TRUE(fs::is_directory(path("folder.mvs")));

    EXPECT_EQ(errorOf([&] {
        // The message names the path the caller asked for, not that of a temporary file. The
        // missing folder is not created on the way, or the count below would be three.
        SceneFile::write(scene, path("missing-folder") / "x.mvs", SceneInfo(), nullptr);
    }),
        "Cannot open " + (path("missing-folder") / "x.mvs").string());
    // Counting the entries finds a temporary file under whatever name it was left.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
        ++entries;
    EXPECT_EQ(entries, 2u); // kept.mvs and folder.mvs
    EXPECT_EQ(readFile(path("kept.mvs")), "previous content");
}

TEST_F(SceneFileTest, AnEnvironmentNameThatIsNotUtf8IsRefusedBeforeTheFileIsTouched)
{
    // The file keeps the name as text, where its byte would come back as
    // "?" and name another file.
    writeFile(path("kept.mvs"), "previous content");
    Scene scene;
    SceneInfo info;
    fillScene(scene, info);
    const fs::path sky = "skies/Caf\xe9.exr";
    // The same picture is set again with a new name. In Latin-1 the byte 0xE9 is an accented e,
    // but in UTF-8 it starts a longer sequence that the dot does not continue.
    scene.setEnvironmentMap(scene.getEnvironmentPicture(), ov::path_to_wstring(sky));
    // Caught by hand instead of with errorOf, because the test needs the type of the exception and
    // the path it carries. That path must equal the original one, byte 0xE9 included.
    try {
        SceneFile::write(scene, path("kept.mvs"), info, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ov::NameNotUtf8Error& error) {
        EXPECT_EQ(error.path(), sky);
    }
    EXPECT_EQ(readFile(path("kept.mvs")), "previous content");
    // A scene saved without its environment keeps no name of it.
    info.saveEnvironment = false;
    EXPECT_EQ(
        errorOf([&] { SceneFile::write(scene, path("kept.mvs"), info, nullptr); }), "no error");
}

TEST_F(SceneFileTest, ObjectsFindTheirMaterialByNameThenDefaultThenFirst)
{
    struct Case {
        const wchar_t* stored;
        bool withDefault;
        const wchar_t* chosen;
    };
    // Names are matched without regard to case, and the start of a name is enough: PAINT ( finds
    // Paint (blue). The name paint begins both Paint and Paint (blue), and Paint is chosen. A name
    // that matches nothing takes the default material, Steel, and without a default the first one.
    const Case cases[] = {
        { L"paint", true, L"Paint" },
        { L"PAINT (", true, L"Paint (blue)" },
        { L"Nothing", true, L"Steel" },
        { L"Nothing", false, L"Paint" },
    };
    for (const Case& c : cases) {
        Scene scene;
        for (const wchar_t* name : { L"Paint", L"Paint (blue)", L"Steel" }) {
            auto material = DiffuseMaterial::create();
            material->setName(name);
            material->isDefault = c.withDefault && std::wstring(name) == L"Steel";
            scene.addMaterial(material);
        }
        // This material is never added to the scene. The file therefore holds its name in the
        // object but no material of that name, which forces the search on loading.
        auto stored = DiffuseMaterial::create();
        stored->setName(c.stored);
        auto object = quad(L"q");
        object->material = stored;
        scene.addObject(object);
        SceneFile::write(scene, path("choice.mvs"), SceneInfo(), nullptr);
        Scene back;
        SceneInfo info;
        back.load(path("choice.mvs"), info, nullptr, 0);
        ASSERT_TRUE(back.getObjects().getObjects()[0]->material);
        EXPECT_EQ(back.getObjects().getObjects()[0]->material->getName(), c.chosen) << c.stored;
    }
    // without materials an object keeps none
    Scene scene;
    auto object = quad(L"q");
    // The object has a material when it is saved, but the scene lists none, so there is nothing to
    // fall back on and the pointer must stay empty after loading.
    object->material = DiffuseMaterial::create();
    scene.addObject(object);
    SceneFile::write(scene, path("none.mvs"), SceneInfo(), nullptr);
    Scene back;
    SceneInfo info;
    back.load(path("none.mvs"), info, nullptr, 0);
    EXPECT_FALSE(back.getObjects().getObjects()[0]->material);
}

TEST_F(SceneFileTest, LoadingAMissingFileNamesIt)
{
    Scene scene;
    SceneInfo info;
    // The full path is part of the message, so the user can see which file was meant.
    EXPECT_EQ(errorOf([&] { scene.load(path("absent.mvs"), info, nullptr, 0); }),
        "Cannot open " + path("absent.mvs").string());
}

/// Notes at each report whether the scene is busy.
class BusyWatcher final : public utils::ProgressListener {
public:
    explicit BusyWatcher(const Scene& scene)
        : m_scene(scene)
    {
    }
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double) override { seen.push_back(m_scene.isBusy()); }
    using utils::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { seen.push_back(m_scene.isBusy()); }
    // One thread, so the reports do not arrive at the vector from several threads at once.
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }

    // One entry for each report, in order: true if the scene was busy at that moment.
    std::vector<bool> seen;

private:
    // A reference, so the watched scene has to live longer than the watcher.
    const Scene& m_scene;
};

// The frame passes skip a busy scene, so a half-read scene is never drawn,
// and a scene left busy would never be drawn again.
TEST_F(SceneFileTest, TheSceneIsBusyWhileAFileIsReadAndOnlyThen)
{
    const std::string file = writtenScene();
    // Half a file makes the read fail after it has begun, which differs from a missing file that
    // cannot even be opened.
    writeFile(path("cut.mvs"), file.substr(0, file.size() / 2));
    struct Case {
        const char* what;
        fs::path file;
        bool fails;
    };
    for (const Case& c :
        { Case { "whole", path("scene.mvs"), false }, Case { "cut", path("cut.mvs"), true },
            Case { "missing", path("absent.mvs"), true } }) {
        SCOPED_TRACE(c.what);
        Scene scene;
        SceneInfo info;
        // Declared after the scene and therefore destroyed before it.
        BusyWatcher watcher(scene);
        if (c.fails) {
            EXPECT_THROW(scene.load(c.file, info, &watcher, 0), std::runtime_error);
        } else {
            scene.load(c.file, info, &watcher, 0);
        }
        // Must hold after a failure too: the busy state has to be taken back when the exception
        // leaves load.
        EXPECT_FALSE(scene.isBusy());
        EXPECT_EQ(std::count(watcher.seen.begin(), watcher.seen.end(), false), 0);
        // Without this a load that reported nothing would pass the count above without having
        // shown anything. Failing loads are exempt, since a missing file may end before the first
        // report.
        EXPECT_TRUE(c.fails || !watcher.seen.empty());
    }
}

} // namespace
} // namespace MIRAVEL::mview
