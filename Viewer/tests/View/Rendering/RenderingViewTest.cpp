// The application's scene page: texture and option edits applied to the
// selected objects or to all without a selection, the texture scale's
// shift with its lower bound, the controls of an empty scene, the stored
// anti-aliasing option, the plain load text, the exposure, screenshots
// checked with tools we did not write, and the page's picture.
#include "../../../../ViewerLibrary/tests/ViewerTestTools.h"
#include "ScenePageRig.h"

#include <ViewerLibrary/Control/Data/SceneStatus.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Resources.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/ToneMappingParameters.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <TestTools.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <numbers>

using Libraries::ViewerLibrary::Control::Data::SceneStatus;
using Vistrel::Viewer::View::Rendering::SceneToolBar;

namespace {

// Looks an action up by its text in a popup that is deleted on return. The tests go on using the
// action afterwards, so it must not be owned by the popup.
QAction* menuAction(Vistrel::Viewer::View::Rendering::SceneMenu& menu, const char* text)
{
    const std::unique_ptr<QMenu> popup(menu.createMenu(nullptr));
    for (QAction* action : popup->actions()) {
        if (action->text() == QLatin1String(text))
            return action;
    }
    ADD_FAILURE() << "no action " << text;
    return nullptr;
}

/// Sets the slider to `value` as a drag of its handle does.
void dragTo(Libraries::View::Widgets::DoubleSlider& slider, double value)
{
    // The slider works in whole positions, so the value that arrives can differ slightly from the
    // one asked for. Tests that need the exact figure read it back from the tool bar.
    slider.setValue(slider.positionFromValue(value));
}

// A copy of the object values that the page's edits can change, taken before and after an edit to
// compare.
struct ObjectState {
    float scale;
    float rotation;
    bool flip;
    bool doubleSided;
    bool materialTransform;
};

ObjectState stateOf(const MIRAVEL::mview::SceneObject& object)
{
    return { object.getTextureScale(), object.getTextureRotationAngle(), object.getFlipTexCoords(),
        object.isDoubleSided(), object.getUseMaterialTextureTransform() };
}

// Adds access by row to the page fixture, where a row is an index into the view-model's object
// list. A row outside the list throws through at().
class RenderingViewTest : public ScenePageTest {
protected:
    std::shared_ptr<MIRAVEL::mview::SceneObject> object(std::size_t row) const
    {
        return m_viewModel.getObjectList().getEntries().at(row)->getDescriptor()->sceneObject;
    }
    // An empty list of rows is passed on as an empty selection, which is how the case without a
    // selection is made.
    void selectRows(const std::vector<std::size_t>& rows)
    {
        std::vector<Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr> descriptors;
        for (std::size_t row : rows)
            descriptors.push_back(
                m_viewModel.getObjectList().getEntries().at(row)->getDescriptor());
        m_viewModel.selectObjects(descriptors);
    }
    float textureScaleOf(std::size_t row) const { return object(row)->getTextureScale(); }
};

} // namespace

TEST_F(RenderingViewTest, EditsGoToTheSelectedObjectsOrToEveryObjectWithoutSelection)
{
    ASSERT_TRUE(showWithScene());
    const std::size_t rows = m_viewModel.getObjectList().getEntries().size();
    // With three rows, the case that selects the second object has an untouched object on either
    // side of it.
    ASSERT_GE(rows, 3u);
    QAction* flip = menuAction(m_page->sceneMenu(), "Flip Texture Coordinates");
    QAction* doubleSided = menuAction(m_page->sceneMenu(), "Double-Sided");
    ASSERT_TRUE(flip && doubleSided);

    struct Case {
        const char* title;
        std::vector<std::size_t> selected;
        // One flag for each row, telling whether the edits are expected to reach that object.
        std::vector<bool> targets;
    };
    const Case cases[] = {
        { "no selection", {}, std::vector<bool>(rows, true) },
        { "the second object", { 1 },
            [rows] {
                std::vector<bool> targets(rows, false);
                targets[1] = true;
                return targets;
            }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The menu as a fresh page has it, then each object's own values.
        if (flip->isChecked())
            flip->trigger();
        // The previous case leaves flip on and double-sided off, and each trigger below toggles.
        // Both actions must start from the same state, or the second case would switch them the
        // wrong way. These triggers can write to objects too, so the objects' own values are set
        // afterwards.
        if (!doubleSided->isChecked())
            doubleSided->trigger();
        selectRows(c.selected);
        // The flags behind the view-model's back; the texture values through
        // it, whose updates refresh the bar from the targets.
        for (std::size_t row = 0; row < rows; ++row) {
            object(row)->setFlipTexCoords(false);
            object(row)->setDoubleSided(true);
            object(row)->setUseMaterialTextureTransform(true);
        }
        for (std::size_t row = 0; row < rows; ++row) {
            // Each row gets its own scale (1, 2, 3 and so on) and rotation (0, 0.1, 0.2 and so
            // on). A shift can then be told from an edit that gives all targets the same value.
            m_viewModel.setObjectTextureScale(object(row).get(), 1.0 + static_cast<double>(row));
            m_viewModel.setObjectTextureRotation(object(row).get(), 0.1 * static_cast<double>(row));
        }
        // The page answers a burst of object updates once, from the event loop.
        QCoreApplication::processEvents();
        // Taken after the events are processed, so it holds the state that the edits below start
        // from.
        std::vector<ObjectState> before;
        double meanScale = 0.0;
        double meanRotation = 0.0;
        int targetCount = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            before.push_back(stateOf(*object(row)));
            if (c.targets[row]) {
                meanScale += before.back().scale;
                meanRotation += before.back().rotation;
                ++targetCount;
            }
        }
        // With the second object selected, the means are its own values, 2.0 and 0.1. With three
        // rows and no selection they come out the same, from (1 + 2 + 3) / 3 and (0 + 0.1 + 0.2) /
        // 3.
        meanScale /= targetCount;
        meanRotation /= targetCount;
        EXPECT_NEAR(toolBar().textureScale(), meanScale, 1e-4) << "the targets' mean is shown";
        EXPECT_NEAR(toolBar().textureRotation(), meanRotation, 1e-3);

        dragTo(*toolBar().textureScaleSlider(), meanScale + 1.5);
        // The slider takes degrees, while the objects and textureRotation() use radians.
        dragTo(*toolBar().textureRotationSlider(), 30.0);
        flip->trigger();
        doubleSided->trigger();
        // Uses the scale the tool bar really took, so the slider's rounding does not count as an
        // error. With a mean of 2.0 the drag aims at 3.5, a shift of about 1.5, and an object at
        // 1.0 should end near 2.5.
        const double scaleShift = toolBar().textureScale() - meanScale;
        // Thirty degrees is pi / 6. The rotation is not read back, so this value has to lie on a
        // slider position to within the tolerance below.
        const double rotationShift = std::numbers::pi / 6.0 - meanRotation;

        for (std::size_t row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            const ObjectState after = stateOf(*object(row));
            if (c.targets[row]) {
                EXPECT_NEAR(after.scale, before[row].scale + scaleShift, 1e-4);
                EXPECT_NEAR(after.rotation, before[row].rotation + rotationShift, 1e-4);
                EXPECT_TRUE(after.flip);
                EXPECT_FALSE(after.doubleSided);
                // The edits must also take the object off its material's own texture transform,
                // which was switched on above.
                EXPECT_FALSE(after.materialTransform);
            } else {
                // Compared exactly, without a tolerance, because nothing may have written to this
                // object.
                EXPECT_EQ(after.scale, before[row].scale);
                EXPECT_EQ(after.rotation, before[row].rotation);
                EXPECT_FALSE(after.flip);
                EXPECT_TRUE(after.doubleSided);
                EXPECT_TRUE(after.materialTransform)
                    << "an object outside the targets is left alone";
            }
        }
    }
}

TEST_F(RenderingViewTest, TheScaleShiftKeepsTheObjectsDifferencesAndNeverGoesBelowOneThousandth)
{
    ASSERT_TRUE(showWithScene());
    // The tool bar shows the mean, and a drag moves both objects by the same amount. In the first
    // case the mean is 2.0, so 2.5 shifts by 0.5 to 1.5 and 3.5. In the second the mean is 1.0, so
    // 0.1 shifts by -0.9: the second object gets 0.6, and the first would get -0.4 but stops at
    // 0.001.
    const struct {
        float first;
        float second;
        double toolBar;
        float expectedFirst;
        float expectedSecond;
    } cases[] = {
        { 1.0f, 3.0f, 2.5, 1.5f, 3.5f },
        { 0.5f, 1.5f, 0.1, 0.001f, 0.6f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolBar);
        object(0)->setTextureScale(c.first);
        object(1)->setTextureScale(c.second);
        selectRows({ 0, 1 });
        dragTo(*toolBar().textureScaleSlider(), c.toolBar);
        // How far the slider's nearest position lies from the value asked for. Both objects are
        // expected to be off by this same amount.
        const double quantised = toolBar().textureScale() - c.toolBar;
        EXPECT_NEAR(textureScaleOf(0), std::max(0.001, c.expectedFirst + quantised), 1e-5);
        EXPECT_NEAR(textureScaleOf(1), c.expectedSecond + quantised, 1e-5);
    }
    // The last case leaves the first object at the bound. This checks the bound itself, without
    // the slider's rounding in the expected value.
    EXPECT_FLOAT_EQ(textureScaleOf(0), 0.001f);
}

TEST_F(RenderingViewTest, AnEmptySceneDisablesTheTextureControlsAndTheObjectOptions)
{
    ASSERT_TRUE(showWithScene());
    QAction* flip = menuAction(m_page->sceneMenu(), "Flip Texture Coordinates");
    QAction* doubleSided = menuAction(m_page->sceneMenu(), "Double-Sided");
    QAction* screenshot = menuAction(m_page->sceneMenu(), "Screenshot...");
    ASSERT_TRUE(flip && doubleSided && screenshot);
    // Checked while the scene still has objects, so the disabled state below is known to be a
    // change.
    EXPECT_TRUE(flip->isEnabled());
    EXPECT_TRUE(toolBar().textureScaleSlider()->isEnabled());

    m_viewModel.removeAllObjects();
    // Removing the objects can leave the scene locked or in need of preparation, so the controls
    // are read only after it has settled.
    ASSERT_TRUE(waitUntilPrepared());
    ASSERT_EQ(m_viewModel.getObjectList().getObjectCount(), 0);
    EXPECT_FALSE(toolBar().textureScaleSlider()->isEnabled());
    EXPECT_FALSE(toolBar().textureScaleSpinBox()->isEnabled());
    EXPECT_FALSE(toolBar().textureRotationSlider()->isEnabled());
    EXPECT_FALSE(toolBar().textureRotationSpinBox()->isEnabled());
    EXPECT_FALSE(flip->isEnabled());
    EXPECT_FALSE(doubleSided->isEnabled());
    EXPECT_TRUE(screenshot->isEnabled()) << "the scene itself is still there";

    // A scene that is locked disables every action.
    m_viewModel.setSceneLocked(true);
    EXPECT_FALSE(screenshot->isEnabled());
    // Unlocking has to bring the action back without any other change to the scene.
    m_viewModel.setSceneLocked(false);
    EXPECT_TRUE(screenshot->isEnabled());
}

TEST_F(RenderingViewTest, AntiAliasingStartsOffWhenFreshAndFollowsTheStoredOption)
{
    QAction* antiAliasing = menuAction(m_page->sceneMenu(), "Anti-Aliasing");
    ASSERT_NE(antiAliasing, nullptr);
    EXPECT_FALSE(antiAliasing->isChecked()) << "although the action is made checked";
    EXPECT_FALSE(m_viewModel.getAntiAliasing());
    const QString key = QStringLiteral("Rendering/AntiAliasing");
    // A missing key would also read as false, so contains() is what proves that making the page
    // stored the option. The fixture had cleared the settings just before.
    ASSERT_TRUE(QSettings().contains(key));
    EXPECT_FALSE(QSettings().value(key).toBool());

    ASSERT_TRUE(showWithScene());
    // Goes from off to on, and has to reach both the view-model and the stored settings.
    antiAliasing->trigger();
    EXPECT_TRUE(m_viewModel.getAntiAliasing());
    EXPECT_TRUE(QSettings().value(key).toBool());

    // A later page starts from the stored option.
    m_viewModel.setAntiAliasing(false);
    // The view-model now says off and the settings still say on. The new page therefore has to
    // read the stored value and hand it to the view-model, and setAntiAliasing() must not have
    // written the settings.
    Vistrel::Viewer::View::Rendering::RenderingView later(&m_viewModel, &m_materialsViewModel);
    EXPECT_TRUE(later.sceneMenu().isAntiAliasingChecked());
    EXPECT_TRUE(m_viewModel.getAntiAliasing());
    // Called while the page still exists, in the same order as the fixture's destructor uses for
    // its own page.
    later.releaseGLResources();
}

TEST_F(RenderingViewTest, LoadsShowOnlyLoadingAfterASecondAndNeverTheFileName)
{
    // Builds a status from plain numbers, so the loops can run through kinds and states. Every
    // status claims to be the first of two.
    const auto status = [](int kind, int state, const char* path) {
        auto result
            = std::make_shared<SceneStatus>(kind, static_cast<SceneStatus::State>(state), path);
        result->index = 0;
        result->count = 2;
        return result;
    };
    // Saving and screenshots are not loads.
    Q_EMIT m_viewModel.loadStatusChanged(status(1, 0, "/scenes/a.mvs"));
    Q_EMIT m_viewModel.loadStatusChanged(status(7, 0, "/shots/a.png"));
    // Longer than the one second after which a load shows its text, so a status wrongly taken for
    // a load would be visible by now.
    QTest::qWait(1300);
    EXPECT_TRUE(toolBar().progressText().isEmpty());

    // Every kind from 0 to 6 except 1, which was ruled out above together with 7.
    for (const int kind : { 0, 2, 3, 4, 5, 6 }) {
        SCOPED_TRACE(kind);
        Q_EMIT m_viewModel.loadStatusChanged(status(kind, 0, "/materials/alpha.lumf"));
        Q_EMIT m_viewModel.loadStatusChanged(status(kind, 1, "/materials/beta.lumf"));
        QTest::qWait(800);
        EXPECT_TRUE(toolBar().progressText().isEmpty()) << "not before a second";
        // Adds up to 1300 ms since the first status, safely past the second, where the check
        // before it stood at 800 ms.
        QTest::qWait(500);
        EXPECT_EQ(toolBar().progressText(), QStringLiteral("Loading..."));
        // State 2 ends the load and must clear the text at once, with no wait. The next kind then
        // starts with an empty text again.
        Q_EMIT m_viewModel.loadStatusChanged(status(kind, 2, ""));
        EXPECT_TRUE(toolBar().progressText().isEmpty());
    }
}

TEST_F(RenderingViewTest, ExposureFiguresOfThePage)
{
    // Reads the factor the view-model would use for drawing. The three figures below fit exp(2 *
    // exposure - 1): 0.8 gives exp(0.6), 2.0 gives exp(3) and 0.0 gives exp(-1).
    const auto scale = [this] {
        return m_viewModel
            .getToneMappingParameters(nullptr, MIRAVEL::mview::RenderSettings(), QSize(1, 1))
            .scale;
    };
    // Set up before initialize(), so a signal sent while the page takes its starting value would
    // be counted too.
    QSignalSpy exposureSignals(&toolBar(), &SceneToolBar::exposureChanged);
    m_page->initialize();
    EXPECT_EQ(scale(), std::exp(0.6f));
    EXPECT_FLOAT_EQ(scale(), 1.8221188f);
    // The settings were cleared by the fixture, so 0.8 is the page's own starting value and
    // initialize() has stored it.
    EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/Exposure")).toDouble(), 0.8);
    // Setting the value from code must not send the signal. Only the two drags below do, one
    // signal each.
    toolBar().setExposure(1.5);
    EXPECT_EQ(exposureSignals.count(), 0);

    const struct {
        double slider;
        float scale;
    } cases[] = { { 2.0, 20.085537f }, { 0.0, 0.36787944f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        dragTo(*toolBar().exposureSlider(), c.slider);
        EXPECT_FLOAT_EQ(scale(), c.scale);
        EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/Exposure")).toDouble(), c.slider);
    }
    EXPECT_EQ(exposureSignals.count(), 2);
}

TEST_F(RenderingViewTest, ScreenshotsByExtension)
{
    ASSERT_TRUE(showWithScene());
    MIRAVEL::utils::test::ScratchFolder folder;
    MIRAVEL::utils::test::ScratchFolder scratch;
    // The view's size in device pixels, which is the size the written pictures must have.
    const QSize size = m_page->sceneView()->deviceSize();
    const auto written = [](const std::filesystem::path& file) {
        // The rename comes last: once the file exists it is complete.
        return QTest::qWaitFor([&] { return std::filesystem::exists(file); }, 20000);
    };

    // The upper-case ending shows that the extension is matched without regard to case.
    const std::filesystem::path png = folder.path() / "shot.PNG";
    m_page->saveScreenshotTo(QString::fromStdString(png.string()));
    ASSERT_TRUE(written(png));
    // Asks for format, width, height and bit depth, so the expected answer ends in 8 bits.
    EXPECT_EQ(MIRAVEL::utils::test::capture(
                  "identify -format '%m %w %h %z' '" + png.string() + "'", scratch.path()),
        "PNG " + std::to_string(size.width()) + " " + std::to_string(size.height()) + " 8");

    const std::filesystem::path exr = folder.path() / "shot.exr";
    m_page->saveScreenshotTo(QString::fromStdString(exr.string()));
    ASSERT_TRUE(written(exr));
    const std::string header
        = MIRAVEL::utils::test::capture("exrheader '" + exr.string() + "'", scratch.path());
    // The data window names its first and last pixel, both included. A picture 900 pixels wide
    // therefore ends at column 899, hence the - 1.
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (" + std::to_string(size.width() - 1)
                  + " " + std::to_string(size.height() - 1) + ")"),
        std::string::npos)
        << header;

    QString shown;
    // Has to be set before the call below, because the message box is modal and holds that call
    // until someone closes it. If no box appears, the text stays empty and the comparison fails.
    QTimer::singleShot(200, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    // The two shots above went to the same folder, so the key is removed to show that a refused
    // shot stores its folder as well.
    QSettings().remove(QStringLiteral("Rendering/ScreenshotDirectory"));
    const std::filesystem::path tif = folder.path() / "shot.tif";
    m_page->saveScreenshotTo(QString::fromStdString(tif.string()));
    EXPECT_EQ(shown, QStringLiteral("The file extension \".tif\" is not supported."));
    // Leaves time for a file written in the background to turn up before its absence is checked.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(tif));
    EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/ScreenshotDirectory")).toString(),
        QString::fromStdString(folder.path().string()));
}

TEST_F(RenderingViewTest, ThePageOverTheTestSceneMatchesItsPicture)
{
    m_page->initialize();
    ASSERT_TRUE(showWithScene());
    // The load ended in the home position, every sphere at the origin: put
    // them back where the test scene has them.
    const ViewerTestScene placed = makeViewerTestScene();
    // Only position and rotation are copied, from a freshly made scene onto the objects that the
    // page has already loaded.
    for (std::size_t i = 0; i < placed.objects.size(); ++i)
        m_viewModel.setObjectTransform(m_scene.objects[i].get(), placed.objects[i]->getPosition(),
            placed.objects[i]->getRotation());
    ASSERT_TRUE(waitUntilPrepared());
    // Comes after the spheres are back in place, so that the fit takes in their final positions.
    view().fitSceneInView();
    // The main window's common look, which the page inherits.
    QWidget window;
    // A path that starts with ":/" is looked up among the registered resources, so this has to
    // come before the style sheet is applied.
    Libraries::View::registerResources();
    Libraries::View::Helpers::applyStyleSheetFile(
        &window, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page.get());
    window.resize(1100, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntilPrepared());
    // Changes the data directly, so the signal on the next line is what gives the page a reason to
    // show the new name.
    m_viewModel.getSceneData()->setDisplayName(L"Sphere Study");
    Q_EMIT m_viewModel.sceneSaved();
    QTest::qWait(300);
    const QImage picture = window.grab().toImage();
    // The page goes back to the fixture, which releases it.
    m_page->setParent(nullptr);
    EXPECT_TRUE(matchesReference(QStringLiteral("rendering-page"), picture, 24, 0.01));
}

TEST_F(RenderingViewTest, SelectionsFollowEachOtherBetweenTheMaterialsListAndTheScene)
{
    using namespace Libraries::Materials::Descriptor;
    ASSERT_TRUE(showWithScene());
    // The first three spheres' materials as listed material files, in the
    // scene's list and in the materials list.
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    for (int i = 0; i < 3; ++i) {
        auto descriptor = std::make_shared<SingleMaterialDescriptor>();
        const std::string node = "sphere" + std::to_string(i);
        // All three materials name the same file, so the node name is what tells their origins
        // apart.
        descriptor->setOrigin(
            std::make_shared<LumfFileMaterialOrigin>("/materials/spheres.lumf", node));
        descriptor->setName(std::wstring(node.begin(), node.end()));
        // Shares the sphere's own material, which ties the listed entry to the object that wears
        // it.
        descriptor->setMaterialData(m_scene.objects[i]->material);
        materials->push_back(descriptor);
    }
    m_viewModel.setSceneMaterials(materials);
    auto& list = *m_materialsViewModel.getMaterialList();
    list.addMaterials(materials, false, false);
    ASSERT_EQ(list.getMaterialCount(), 3);
    // Created after the materials were added, so only requests caused by the selections below are
    // counted.
    QSignalSpy listRequests(
        &list, &Libraries::Materials::MaterialLists::MaterialList::selectMaterialsRequested);
    const auto selectedObjects = [this] {
        std::vector<const MIRAVEL::mview::SceneObject*> objects;
        for (const auto& entry : m_viewModel.getObjectList().getSelectedEntries())
            objects.push_back(entry->getDescriptor()->sceneObject.get());
        return objects;
    };

    // The list's selection selects the objects that wear it, and goes no
    // further.
    list.setSelectedMaterials({ 1 });
    EXPECT_EQ(selectedObjects(),
        std::vector<const MIRAVEL::mview::SceneObject*> { m_scene.objects[1].get() });
    EXPECT_EQ(listRequests.count(), 0) << "the scene's selection did not come back";

    // The scene's selection asks the list for the worn materials.
    m_viewModel.selectObject(m_scene.objects[2], true, true);
    ASSERT_EQ(listRequests.count(), 1);
    // The third sphere wears the third listed material, so the request carries index 2.
    EXPECT_EQ(listRequests.at(0).at(0).value<std::vector<int>>(), std::vector<int> { 2 });

    // Not while a drag hovers over the 3D view.
    QMimeData text;
    text.setText(QStringLiteral("anything"));
    QDragEnterEvent enter(
        view().rect().center(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so the hover state can be checked straight
    // away.
    QApplication::sendEvent(&view(), &enter);
    ASSERT_TRUE(view().isDragHovering());
    m_viewModel.selectObject(m_scene.objects[0], true, true);
    // The object is still selected, but the list is not asked again, so the count stays at the one
    // request from before the drag.
    EXPECT_EQ(listRequests.count(), 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view(), &leave);

    // Added materials clear the scene's selection.
    ASSERT_FALSE(selectedObjects().empty());
    // Sphere 0 was selected during the hover, so there is a selection for this signal to clear.
    Q_EMIT m_viewModel.materialsAdded(materials, false, true);
    EXPECT_TRUE(selectedObjects().empty());
}

TEST_F(RenderingViewTest, TheMenuButtonOpensTheSceneMenuJustBelowIt)
{
    ASSERT_TRUE(showWithScene());
    QPoint shownAt;
    QStringList shownActions;
    // Started before the click, because an open popup can hold the click until it closes. Position
    // and actions are read while the popup is still on screen.
    QTimer::singleShot(300, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shownAt = popup->pos();
            for (const QAction* action : popup->actions())
                shownActions << (action->isSeparator() ? QStringLiteral("-") : action->text());
            popup->close();
        }
    });
    toolBar().menuButton()->click();
    const QRect button = toolBar().menuButton()->geometry();
    // QRect::bottomLeft() is the last row inside the button, so adding 4 leaves three free rows. A
    // button at y 10 and 40 high ends at row 49, and the menu opens at row 53.
    EXPECT_EQ(shownAt, toolBar().mapToGlobal(button.bottomLeft() + QPoint(0, 4)));
    EXPECT_EQ(shownActions,
        (QStringList { QStringLiteral("Anti-Aliasing"), QStringLiteral("Double-Sided"),
            QStringLiteral("Flip Texture Coordinates"), QStringLiteral("-"),
            QStringLiteral("Screenshot...") }));
}
