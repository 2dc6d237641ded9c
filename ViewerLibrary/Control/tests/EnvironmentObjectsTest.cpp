/*
 * Checks how a booth configuration is read and how its entries become placed scene objects. The
 * first group of tests feeds XML text to readEnvironmentObjectsConfiguration and compares the
 * entries, the origin or the exact failure text. The fixture tests then put meshes, pictures and a
 * configuration under a data root of their own, announced through the application property
 * DataRootPath, and run a whole ScenesControl job on them. There the recorder gives the order of
 * events, a signal connection catches the delivered list, and a replaceable material maker notes
 * the pictures handed to it.
 */
#include "ScenesControlRecorder.h"

#include <ViewerLibrary/Control/Controllers/LoadEnvironmentObjectsController.h>
#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>
#include <ViewerLibrary/Control/Environments/EnvironmentObjectsConfiguration.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>

#include <TestTools.h>

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace {

using namespace viewer_control_test;
using namespace Libraries::Basics::Exceptions;
using Libraries::ViewerLibrary::Control::Environments::readEnvironmentObjectsConfiguration;
namespace fs = std::filesystem;

// Creates missing parent folders and overwrites an existing file, so a test can reuse one path for
// many cases. The stream is a temporary: it is flushed and closed at the end of the statement, and
// the file can be read right after the call.
void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The defaults form a valid element, so a test overrides just the values it is about. The texts
// are pasted in unescaped and must not contain a double quote, an ampersand or a less-than sign.
std::string objectElement(const std::string& doubleSided = "True",
    const std::string& brightness = "1", const std::string& objectFile = "wall.obj",
    const std::string& textureFile = "wall.exr")
{
    return "<Object ObjectFile=\"" + objectFile + "\" TextureFile=\"" + textureFile
        + "\" BrightnessCorrection=\"" + brightness + "\" DoubleSided=\"" + doubleSided + "\"/>";
}

const std::string origin123 = "<Origin X=\"1\" Y=\"2\" Z=\"3\"/>";

/// The reader's result, or the text of its failure.
struct Outcome {
    // Stays default-constructed when the read failed, so look at `error` first; an empty `error`
    // means success.
    Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectsConfiguration configuration;
    std::string error;
};

// Wraps `body` in a Booth root element, writes it to `path` and reads it back. Only a
// FileFormatException becomes text in the outcome, after a check that it names the right file;
// another exception leaves this function and fails the calling test.
Outcome read(const fs::path& path, const std::string& body)
{
    writeText(path, "<?xml version=\"1.0\"?>\n<Booth>" + body + "</Booth>\n");
    Outcome outcome;
    try {
        outcome.configuration = readEnvironmentObjectsConfiguration(path);
    } catch (const FileFormatException& error) {
        EXPECT_EQ(error.path(), path.wstring());
        outcome.error = error.what();
    }
    return outcome;
}

// Builds the complete message, so the tests compare it word for word. Path /a/b.xml with detail D
// gives: The file "/a/b.xml" has an invalid format (D). The path is written with forward slashes.
std::string invalidFormat(const fs::path& path, const std::string& detail)
{
    return "The file \"" + path.generic_string() + "\" has an invalid format (" + detail + ").";
}

TEST(EnvironmentObjectsConfiguration, AttributeValuesAreReadOrRefusedWithTheirElement)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path path = folder / "BoothConfig.xml";
    struct Case {
        std::string doubleSided;
        std::string brightness;
        bool expectedDoubleSided;
        double expectedBrightness;
        std::string refusedDetail; // empty: accepted
    };
    // The beginnings shared by the refusal texts. Each refused row appends the value in quotes
    // exactly as it stands in the file, even when it is empty.
    const std::string boolean
        = "The attribute \"DoubleSided\" of element \"Object\" has an invalid boolean value ";
    const std::string number = "The attribute \"BrightnessCorrection\" of element \"Object\" has "
                               "an invalid double value ";
    // Booleans are accepted in capitals, small letters or mixed, and numbers with a leading plus
    // or an exponent; blanks around either do no harm. Refused are yes and 1 as booleans, and as
    // numbers a decimal comma, hexadecimal, an f suffix, a doubled sign and an empty text. In
    // refused rows the two expected values are not looked at.
    const Case cases[] = {
        { "TRUE", "2", true, 2.0, "" },
        { "true", "+0.5", true, 0.5, "" },
        { " False ", "1e-1", false, 0.1, "" },
        { "False", " 3.25 ", false, 3.25, "" },
        { "yes", "1", false, 0, boolean + "\"yes\"" },
        { "1", "1", false, 0, boolean + "\"1\"" },
        { "", "1", false, 0, boolean + "\"\"" },
        { "True", "1,5", false, 0, number + "\"1,5\"" },
        { "True", "0x10", false, 0, number + "\"0x10\"" },
        { "True", "2.0f", false, 0, number + "\"2.0f\"" },
        { "True", "++2", false, 0, number + "\"++2\"" },
        { "True", "", false, 0, number + "\"\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            "DoubleSided \"" + c.doubleSided + "\", BrightnessCorrection \"" + c.brightness + "\"");
        // A refused row spoils one attribute and keeps the other valid, so the message can only be
        // about the attribute under test.
        const Outcome outcome = read(path, objectElement(c.doubleSided, c.brightness) + origin123);
        if (!c.refusedDetail.empty()) {
            EXPECT_EQ(outcome.error, invalidFormat(path, c.refusedDetail));
            continue;
        }
        ASSERT_EQ(outcome.error, "");
        // Asserted rather than expected, because entry 0 is taken next and indexing an empty
        // vector is undefined.
        ASSERT_EQ(outcome.configuration.objectEntries.size(), 1u);
        const auto& entry = outcome.configuration.objectEntries[0];
        EXPECT_EQ(entry.doubleSided, c.expectedDoubleSided);
        EXPECT_DOUBLE_EQ(entry.brightnessCorrection, c.expectedBrightness);
        // The file names in the XML are relative and come back joined to the folder of the
        // configuration file.
        EXPECT_EQ(entry.objectFile, folder / "wall.obj");
        EXPECT_EQ(entry.textureFile, folder / "wall.exr");
    }
}

TEST(EnvironmentObjectsConfiguration, ElementsAreFoundAtAnyDepthInDocumentOrder)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path path = folder / "BoothConfig.xml";
    // An origin alone is a complete configuration; having no Object element is not an error. The
    // exponent form 3e2 must arrive as 300.
    const Outcome onlyOrigin = read(path, "<Origin X=\"1.5\" Y=\"-2\" Z=\"3e2\"/>");
    ASSERT_EQ(onlyOrigin.error, "");
    EXPECT_TRUE(onlyOrigin.configuration.objectEntries.empty());
    EXPECT_EQ(onlyOrigin.configuration.origin, (std::array<float, 3> { 1.5f, -2.0f, 300.0f }));

    // There are two Origin elements. The nested one, 4 5 6, comes first in the document and wins
    // over 1 2 3, although the latter is a direct child of the root. A search of the root's
    // children alone would give 1 2 3 and miss the second object.
    const Outcome nested = read(path,
        objectElement("True", "1", "meshes/a.obj") + "<Group><Inner>"
            + objectElement("False", "2", "b.obj")
            + "<Origin X=\"4\" Y=\"5\" Z=\"6\"/></Inner></Group>" + origin123);
    ASSERT_EQ(nested.error, "");
    ASSERT_EQ(nested.configuration.objectEntries.size(), 2u);
    EXPECT_EQ(nested.configuration.objectEntries[0].objectFile, folder / "meshes" / "a.obj");
    EXPECT_EQ(nested.configuration.objectEntries[1].objectFile, folder / "b.obj");
    EXPECT_EQ(nested.configuration.origin, (std::array<float, 3> { 4.0f, 5.0f, 6.0f }));
}

TEST(EnvironmentObjectsConfiguration, TheFirstErrorFailsTheWholeRead)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path path = folder / "BoothConfig.xml";
    const std::string thirdWithoutTexture
        = "<Object ObjectFile=\"c.obj\" BrightnessCorrection=\"1\" DoubleSided=\"True\"/>";
    // The rows also fix which error is reported. The second lacks both a TextureFile and an
    // Origin, and the object's attribute is named, so objects are checked before the origin. In
    // the first row two valid entries do not save the read from the third. The value 1e400 is
    // beyond the range of a double and is refused instead of becoming infinity.
    const std::pair<std::string, std::string> cases[] = {
        { objectElement() + objectElement() + thirdWithoutTexture + origin123,
            "Element \"Object\" has no attribute \"TextureFile\"" },
        { thirdWithoutTexture, "Element \"Object\" has no attribute \"TextureFile\"" },
        { objectElement(), "Element \"Booth\" has no child element \"Origin\"" },
        { "<Origin X=\"1\" Z=\"3\"/>", "Element \"Origin\" has no attribute \"Y\"" },
        { "<Origin X=\"1e400\" Y=\"2\" Z=\"3\"/>",
            "The attribute \"X\" of element \"Origin\" has an invalid double value \"1e400\"" },
    };
    for (const auto& [body, detail] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(read(path, body).error, invalidFormat(path, detail));
    }
}

TEST(EnvironmentObjectsConfiguration, UnreadableFilesFailWithTheReadersErrors)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    // The reader is called directly here, because read() would create the file before reading it.
    EXPECT_THROW(readEnvironmentObjectsConfiguration(folder / "missing.xml"), FilesystemException);
    // The Object element is never closed, so this is not well-formed XML, unlike the earlier
    // cases, which parse but have wrong or missing content.
    writeText(folder / "broken.xml", "<Booth><Object></Booth>");
    EXPECT_THROW(readEnvironmentObjectsConfiguration(folder / "broken.xml"), FileFormatException);
}

/// The booth files under a data root of their own, for the controller.
class EnvironmentObjects : public ::testing::Test {
protected:
    // Needs an existing QCoreApplication, since its property tells the job where the data root is.
    // The values written here return in the tests: the float picture holds 0.25 everywhere, the
    // 8-bit one holds 64 in its colour channels, and both are 2 by 2 pixels.
    void SetUp() override
    {
        QCoreApplication::instance()->setProperty(
            "DataRootPath", QString::fromStdString(folder.path().string()));
        m_booth = folder / "Data/Glowbox/Booth";
        fs::create_directories(m_booth);
        writeBox(m_booth / "wall.obj");
        writeBox(m_booth / "meshes" / "floor.obj");
        MIRAVEL::utils::Texture<float> picture(2, 2, 1, 3);
        std::fill_n(picture.getData(), picture.getElementCount(), 0.25f);
        // A failed assertion in SetUp keeps the test body from running, so no test works on a
        // half-built folder.
        ASSERT_TRUE(MIRAVEL::utils::writeImageWithHeader(
            m_booth / "light.exr", picture, MIRAVEL::utils::ImageHeader {}, true));
        Libraries::Basics::Images::Bitmap bytes;
        bytes.allocate(2, 2);
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                bytes.setPixel(x, y, { 64, 64, 64, 255 });
        bytes.save(m_booth / "paper.png");
    }
    void TearDown() override
    {
        // The application object outlives the fixture. Setting an invalid QVariant removes the
        // dynamic property, so a later test does not inherit the root of a finished one.
        QCoreApplication::instance()->setProperty("DataRootPath", QVariant());
    }

    // Writes the eight corners of a 10 by 20 by 30 box and six triangles, two each for the sides z
    // = 0, z = 30 and y = 0. The other sides stay open, but the used corners span all three axes,
    // which gives the size the tests expect. Indexes in the text format count from 1.
    static void writeBox(const fs::path& path)
    {
        writeText(path,
            "v 0 0 0\nv 10 0 0\nv 0 20 0\nv 10 20 0\nv 0 0 30\nv 10 0 30\nv 0 20 30\nv 10 20 30\n"
            "f 1 2 4\nf 1 4 3\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\n");
    }

    struct Picture {
        std::wstring name;
        float firstFloat; // NaN for an 8-bit picture
        // Holds -1 for a float picture, a value no byte can have.
        int firstByte;
    };

    /// Runs the job on `config`; the pictures the material maker was given
    /// and the delivered list (null when none came). With `defaultMaker` the
    /// control makes the renderer's own emitter materials and no picture is
    /// recorded.
    std::pair<std::vector<Picture>, Environments::EnvironmentObjectDescriptorListPtr> run(
        const std::string& config, std::vector<Event>* events = nullptr, bool defaultMaker = false)
    {
        writeText(m_booth / "BoothConfig.xml", "<Booth>" + config + "</Booth>");
        // The maker captures this pointer by value, so the vector lives as long as the maker does.
        // It has no lock and is read only after drain() has returned.
        auto pictures = std::make_shared<std::vector<Picture>>();
        auto maker
            = [pictures](const MIRAVEL::mview::TextureMetaData& picture, const std::wstring& name) {
                  // A picture counts as float as soon as its float image has elements; otherwise
                  // the first byte of the byte image is read.
                  const bool isFloat = picture.floatImage.getElementCount() > 0;
                  pictures->push_back({ name, isFloat ? picture.floatImage.getData()[0] : NAN,
                      isFloat ? -1 : picture.byteImage.getData()[0] });
                  auto material = MIRAVEL::mview::DiffuseMaterial::create();
                  material->setName(name);
                  return std::shared_ptr<MIRAVEL::mview::Material>(material);
              };
        ScenesControl control(Controllers::MaterialDataLoading {},
            Controllers::SceneThumbnailing {},
            defaultMaker ? Controllers::EmitterMaterialMaker() : maker);
        ScenesControlRecorder recorder(control);
        // The outer pointer is a slot shared with the signal handler; the inner one stays null
        // unless the signal arrives. That is how the tests tell a missing list from an empty one.
        auto delivered = std::make_shared<Environments::EnvironmentObjectDescriptorListPtr>();
        control.environmentObjectsLoaded().connect([delivered](auto list) { *delivered = list; });
        // The job takes its configuration from BoothConfig.xml under the data root, written above,
        // so this path may name nothing.
        control.loadEnvironmentObjects(L"ignored/by/the/job.xml");
        const auto drained = recorder.drain(control);
        if (events)
            *events = drained;
        return { *pictures, *delivered };
    }

    MIRAVEL::utils::test::ScratchFolder folder;
    fs::path m_booth;
};

TEST_F(EnvironmentObjects, EntriesBecomePlacedObjectsWithScaledEmitterPictures)
{
    std::vector<Event> events;
    // The first and third entries name the same mesh and picture but differ in brightness, 2
    // against 1. An object or a scaled picture shared between entries would therefore show in the
    // checks below.
    const auto [pictures, list] = run(objectElement("True", "2", "wall.obj", "light.exr")
            + objectElement("False", "2", "meshes/floor.obj", "paper.png")
            + objectElement("True", "1", "wall.obj", "light.exr") + origin123,
        &events);
    EXPECT_EQ(describe(events),
        (std::vector<std::string> { "loadStatusChanged(3, 0, \"\")", "environmentObjectsLoaded",
            "loadStatusChanged(3, 2, \"\")" }));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 3u);
    const std::wstring names[] = { L"wall", L"floor", L"wall" };
    const bool doubleSided[] = { true, false, true };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& entry = *list->at(i);
        EXPECT_EQ(entry.name, names[i]);
        EXPECT_FALSE(entry.isProtected);
        EXPECT_EQ(entry.thumbnail, nullptr);
        // These are the extents of the box from writeBox, so the size is measured from the mesh.
        EXPECT_EQ(entry.size, (std::array<double, 3> { 10.0, 20.0, 30.0 }));
        ASSERT_NE(entry.sceneObject, nullptr);
        EXPECT_EQ(entry.sceneObject->getName(), names[i]);
        EXPECT_EQ(entry.sceneObject->isDoubleSided(), doubleSided[i]);
        EXPECT_TRUE(entry.sceneObject->getUseMaterialTextureTransform());
        // The origin is subtracted: 1 2 3 in the file places each object at -1 -2 -3.
        EXPECT_EQ(entry.sceneObject->getPosition(), (std::array<float, 3> { -1.0f, -2.0f, -3.0f }));
        ASSERT_NE(entry.materialDescriptor, nullptr);
        // Compares pointers: the scene object and its descriptor must hold the same material, not
        // two equal ones.
        EXPECT_EQ(entry.sceneObject->material,
            std::static_pointer_cast<Libraries::Materials::Descriptor::SingleMaterialDescriptor>(
                entry.materialDescriptor)
                ->getMaterialData());
        EXPECT_EQ(entry.materialDescriptor->getOrigin()->getTypeCode(),
            Libraries::Materials::Descriptor::MaterialOrigin::SceneFile);
    }
    EXPECT_NE(list->at(0)->sceneObject, list->at(2)->sceneObject) << "one object per entry";
    EXPECT_EQ(
        list->at(1)->filePath, boost::filesystem::path((m_booth / "meshes/floor.obj").native()));
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].name, L"light");
    // The picture holds 0.25 and the entry asks for brightness 2, so 0.5 is expected.
    EXPECT_FLOAT_EQ(pictures[0].firstFloat, 0.5f) << "a float picture is scaled";
    EXPECT_EQ(pictures[1].name, L"paper");
    // This entry also has brightness 2, yet the byte stays 64 and does not become 128.
    EXPECT_EQ(pictures[1].firstByte, 64) << "an 8-bit picture is used as read";
    // Brightness 1 leaves 0.25. Had the picture scaled for the first entry been used again, this
    // would read 0.5.
    EXPECT_FLOAT_EQ(pictures[2].firstFloat, 0.25f);
}

TEST_F(EnvironmentObjects, TheControlsOwnMakerGivesEachObjectAClampedEmitterOfItsScaledPicture)
{
    // With the last argument true the control uses its own maker, so `pictures` stays empty and
    // the checks go through the materials in the list.
    const auto [pictures, list] = run(objectElement("True", "2", "wall.obj", "light.exr")
            + objectElement("False", "1", "meshes/floor.obj", "paper.png") + origin123,
        nullptr, true);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    struct Expected {
        std::wstring name;
        float value;
    };
    // The float picture gives 0.25 times 2. The 8-bit picture arrives as a fraction of 255, so 64
    // becomes about 0.251.
    const Expected expected[] = { { L"light", 0.5f }, { L"paper", 64.0f / 255.0f } };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The cast gives null for another kind of material, hence the assertion before the pointer
        // is used.
        const auto* emitter = dynamic_cast<const MIRAVEL::mview::DiffuseEmitterMaterial*>(
            list->at(i)->sceneObject->material.get());
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getName(), expected[i].name);
        EXPECT_EQ(list->at(i)->materialDescriptor->getName(), expected[i].name);
        const auto& picture = emitter->getEmissionImage();
        ASSERT_EQ(picture.getWidth(), 2u);
        ASSERT_EQ(picture.getHeight(), 2u);
        EXPECT_FLOAT_EQ(picture.getData()[0], expected[i].value);
        EXPECT_EQ(emitter->getColorDataType(), MIRAVEL::mview::Material::Emission);
        // The physical size follows from the pixel count: 2 pixels divided by 30 give about 0.067
        // on each side.
        EXPECT_EQ(emitter->getPhysicalSize(), (std::array<float, 2> { 2.0f / 30, 2.0f / 30 }));
        EXPECT_EQ(emitter->getEmissionTexture().getWrapS(), 0x812Fu) << "clamped to the edge";
        EXPECT_EQ(emitter->getEmissionTexture().getWrapT(), 0x812Fu);
        EXPECT_EQ(list->at(i)->sceneObject->getPosition(),
            (std::array<float, 3> { -1.0f, -2.0f, -3.0f }));
    }
}

TEST_F(EnvironmentObjects, NoEntriesStillDeliverAnEmptyList)
{
    // An empty list must still be announced. A null list is what the failing job in the next test
    // leaves behind.
    const auto [pictures, list] = run(origin123);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->empty());
}

TEST_F(EnvironmentObjects, AMissingPictureFailsTheWholeJob)
{
    std::vector<Event> events;
    // The missing picture belongs to the last entry, after two that load, so a job that handed out
    // a partial list would be caught.
    const auto [pictures, list] = run(objectElement("True", "1", "wall.obj", "light.exr")
            + objectElement("True", "1", "wall.obj", "light.exr")
            + objectElement("True", "1", "wall.obj", "gone.exr") + origin123,
        &events);
    EXPECT_EQ(list, nullptr);
    // The finished status comes before the error, which makes the error the last event; the
    // rethrow below relies on that.
    EXPECT_EQ(describe(events),
        (std::vector<std::string> {
            "loadStatusChanged(3, 0, \"\")", "loadStatusChanged(3, 2, \"\")", "errorOccurred" }));
    try {
        std::rethrow_exception(events.back().error->error);
    } catch (const FilesystemException& error) {
        // A missing picture is reported as FileNotReadable and not as FileNotFound, so the file is
        // recognised by its name in the message.
        EXPECT_EQ(error.code(), FileNotReadable);
        EXPECT_NE(std::string(error.what()).find("gone.exr"), std::string::npos) << error.what();
    } catch (...) {
        ADD_FAILURE() << "not a file-system error";
    }
}

} // namespace
