// The illumination, options and scene settings pages over a real edit
// view-model: what their controls show and enable, what they ask of the
// view-model and what they store in the settings.
#include "../ViewModel/SceneViewModelTestRig.h"

#include <ViewerLibrary/View/Settings/IlluminationSettingsPage.h>
#include <ViewerLibrary/View/Settings/OptionsSettingsPage.h>
#include <ViewerLibrary/View/Settings/SceneSettingsPage.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneOrigin.h>
#include <TestTools.h>
#include <miravel/mview/Scene.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>

#include <filesystem>
#include <fstream>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
namespace Settings = Libraries::ViewerLibrary::View::Settings;

namespace {

// Names the settings group handed to the view-model, so each key the tests read, such as
// Pages/PointLightMode, lies under it and one call can remove them all.
const QString group = QStringLiteral("Pages");

// Gives each test its own view-model on a real ScenesControl, with requests recorded instead of
// carried out. No scene is loaded at the start; tests that need one call load. The tests create
// their pages as local objects, so a page is gone before TearDown releases the view-model it
// points to.
class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneConfiguration configuration;
        configuration.settingsGroup = group;
        configuration.defaultEnvironmentPath = L"Data/Scenes/Default Environment.exr";
        m_viewModel
            = std::make_unique<SceneRenderingEditViewModel>(&m_control, &m_requests, configuration);
    }
    void TearDown() override
    {
        // The view-model goes first, so nothing it might still store can outlast the removal of
        // the group. Without the removal, one test's stored choices could become the next test's
        // starting values.
        m_viewModel.reset();
        QSettings().remove(group);
    }

    /// Hands `data` to the view-model as a loaded scene does.
    void load(const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>& data)
    {
        // The spy has to exist before the data is sent, or the signal could be missed.
        QSignalSpy loaded(m_viewModel.get(), &SceneRenderingBaseViewModel::sceneLoaded);
        // The data arrives from another thread, so the view-model may see it only once this thread
        // processes its events, which the wait below does. The object and material lists are
        // empty.
        EmittingThread([&] {
            m_control.sceneDataLoaded()(data, std::make_shared<SceneObjectDescriptorList>(),
                std::make_shared<std::vector<MaterialDescriptorPtr>>());
        });
        ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    }

    // The view-model holds pointers to the control and the requests. Members are destroyed in
    // reverse order, so declaring it last keeps both alive for as long as it exists.
    ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<SceneRenderingEditViewModel> m_viewModel;
};

TEST_F(SettingsPagesTest, PointLightModeShowsTheIlluminantAndStoresEveryToggle)
{
    Settings::IlluminationSettingsPage page(m_viewModel.get());
    ASSERT_TRUE(page.environmentModeButton()->isChecked());
    // The page itself is never shown, so isVisible() would be false for its children in both
    // modes. isHidden() tells whether the widget itself is hidden, whatever its parent's state.
    const auto shown = [&](const QWidget* widget) { return !widget->isHidden(); };
    EXPECT_TRUE(shown(page.loadButton()));
    EXPECT_FALSE(shown(page.illuminantComboBox()));

    page.pointLightModeButton()->click();
    EXPECT_TRUE(m_viewModel->getPointLightMode());
    for (const QWidget* widget : { static_cast<QWidget*>(page.illuminantComboBox()),
             static_cast<QWidget*>(page.illuminantLabel()),
             static_cast<QWidget*>(page.pseudoSpectralBox()) })
        EXPECT_TRUE(shown(widget));
    for (const QWidget* widget : { static_cast<QWidget*>(page.loadButton()),
             static_cast<QWidget*>(page.environmentNameField()),
             static_cast<QWidget*>(page.brightnessNormalizationBox()) })
        EXPECT_FALSE(shown(widget));
    EXPECT_TRUE(QSettings().value(group + "/PointLightMode").toBool());

    page.environmentModeButton()->click();
    EXPECT_FALSE(m_viewModel->getPointLightMode());
    // The default of true makes the check strict: a missing key would give true, so only a stored
    // false passes.
    EXPECT_FALSE(QSettings().value(group + "/PointLightMode", true).toBool());
}

TEST_F(SettingsPagesTest, IlluminantAndSwitchesReachTheViewModel)
{
    Settings::IlluminationSettingsPage page(m_viewModel.get());
    // Changing the index from code makes the combo box report the change just as a user's choice
    // would. findText returns -1 for an unknown text, which would clear the selection, so the list
    // has to contain "A".
    page.illuminantComboBox()->setCurrentIndex(page.illuminantComboBox()->findText("A"));
    EXPECT_EQ(m_viewModel->getCIEIlluminant().wstring(), L"A");
    page.pseudoSpectralBox()->click();
    // Compared with the box and not with a fixed value, so the test holds whichever state the
    // switch starts in.
    EXPECT_EQ(m_viewModel->getPseudoSpectralRendering(), page.pseudoSpectralBox()->isChecked());
    // Read before the click because only the flip matters here, not the default.
    const bool normalised = m_viewModel->getEnvironmentBrightnessNormalization();
    page.brightnessNormalizationBox()->click();
    EXPECT_NE(m_viewModel->getEnvironmentBrightnessNormalization(), normalised);
}

TEST_F(SettingsPagesTest, AChosenEnvironmentMapIsLoadedAndItsFolderRemembered)
{
    load(sceneData());
    Settings::IlluminationSettingsPage page(m_viewModel.get());
    // An empty path stands for a cancelled dialog. It must neither send a request nor store a
    // folder, and this is checked first, while both are still untouched.
    page.loadEnvironmentMapFile({});
    EXPECT_TRUE(m_requests.lines.empty()) << "a cancelled dialog loads nothing";
    EXPECT_FALSE(QSettings().contains(group + "/EnvironmentMapDirectory"));

    page.loadEnvironmentMapFile("/maps/noon.exr");
    // An assertion, because the next line reads the first element and must not run on an empty
    // list.
    ASSERT_EQ(m_requests.lines.size(), 1u);
    EXPECT_EQ(m_requests.lines[0], "loadEnvironmentMap /maps/noon.exr");
    // Only the folder is kept: "/maps/noon.exr" is stored as "/maps".
    EXPECT_EQ(QSettings().value(group + "/EnvironmentMapDirectory").toString(), "/maps");
}

TEST_F(SettingsPagesTest, LockedScenesDisableTheControls)
{
    load(sceneData());
    // Both pages watch the same view-model, so a single call to setSceneLocked has to reach the
    // controls of each.
    Settings::IlluminationSettingsPage illumination(m_viewModel.get());
    Settings::OptionsSettingsPage options(m_viewModel.get());
    EXPECT_TRUE(illumination.pointLightModeButton()->isEnabled());
    EXPECT_TRUE(options.antiAliasingBox()->isEnabled());
    // This box is already disabled without a lock, because the scene was loaded with no materials.
    // That is why the lock checks below use other controls.
    EXPECT_FALSE(options.tessellationQualityBox()->isEnabled()) << "no material tessellates";

    m_viewModel->setSceneLocked(true);
    EXPECT_FALSE(illumination.pointLightModeButton()->isEnabled());
    EXPECT_FALSE(illumination.chromaticAdaptationBox()->isEnabled());
    EXPECT_FALSE(options.antiAliasingBox()->isEnabled());
    m_viewModel->setSceneLocked(false);
    EXPECT_TRUE(options.antiAliasingBox()->isEnabled());
}

TEST_F(SettingsPagesTest, OptionsAreAppliedAndStoredTogether)
{
    Settings::OptionsSettingsPage page(m_viewModel.get());
    const bool before = m_viewModel->getAntiAliasing();
    page.antiAliasingBox()->click();
    EXPECT_NE(m_viewModel->getAntiAliasing(), before);
    EXPECT_EQ(QSettings().value(group + "/AntiAliasing").toBool(), !before);
    // Only the anti-aliasing box was clicked, yet the tessellation quality is expected in the
    // settings too, as one change stores the options as a set.
    EXPECT_EQ(QSettings().value(group + "/TessellationQuality").toInt(),
        m_viewModel->getTessellationQuality());
}

// describeDisplayProfile is called without a page and works on its two paths alone, the configured
// profile and the one in use, so this test needs neither the fixture nor a view-model.
TEST(OptionsSettingsPage, DisplayProfileWarnings)
{
    MIRAVEL::utils::test::ScratchFolder folder;
    const auto present = folder.path() / "Panel.icc";
    // The content is no real profile, because only the file's existence matters here. The
    // temporary stream closes at the end of the statement, so the file is on disk before the first
    // call.
    std::ofstream(present) << "not a profile";
    // This file is never created. The expected results below do not mention that, since only the
    // configured profile is looked for.
    const auto used = folder.path() / "sRGB.icc";

    // When the configured profile is also the one in use, the field shows its bare file name and
    // there is nothing to warn about.
    const auto same = Settings::OptionsSettingsPage::describeDisplayProfile(present, present);
    EXPECT_EQ(same.fieldText, QStringLiteral("Panel.icc"));
    EXPECT_TRUE(same.warning.isEmpty());

    // The rows cover no configured profile, one that exists but is not the one in use, and one
    // whose file is missing. The last row's start ends at the quotation mark, because the path
    // that follows depends on the scratch folder.
    const struct {
        std::filesystem::path configured;
        QString warningStart;
        QString named;
    } cases[] = {
        { {}, "No display profile defined for the given display.", {} },
        { present,
            "The display profile \"Panel.icc\", configured in the system's colour "
            "management settings, is not used",
            {} },
        { folder.path() / "Gone.icc", "The display profile \"", "could not be found" },
    };
    for (const auto& c : cases) {
        const auto status
            = Settings::OptionsSettingsPage::describeDisplayProfile(c.configured, used);
        EXPECT_EQ(status.fieldText, QStringLiteral("(Generic sRGB Profile)"));
        EXPECT_TRUE(status.warning.startsWith(c.warningStart)) << status.warning.toStdString();
        // Each string contains the empty one, so this check only has an effect in the row that
        // sets the named text.
        EXPECT_TRUE(status.warning.contains(c.named));
    }
    EXPECT_TRUE(
        Settings::OptionsSettingsPage::describeDisplayProfile(folder.path() / "Gone.icc", used)
            .warning.contains(QString::fromStdString((folder.path() / "Gone.icc").string())))
        << "a missing file is named by its full path";
}

TEST_F(SettingsPagesTest, SceneFieldsShowTheFileMarkedWhenModifiedAndRememberIt)
{
    // The page is built before the scene arrives, so the fields have to be filled by the load and
    // not by the constructor.
    Settings::SceneSettingsPage page(m_viewModel.get());
    EXPECT_TRUE(page.nameField()->text().isEmpty());

    auto data = sceneData();
    data->setDisplayName(L"Living Room");
    // The origin supplies the path that the page splits: "/scenes/Room.mvs" becomes "Room.mvs" in
    // the file field and "/scenes" in the folder field. The name field shows the display name
    // instead.
    data->setOrigin(std::make_shared<Libraries::Scenes::Descriptor::FileSceneOrigin>(
        boost::filesystem::path("/scenes/Room.mvs")));
    load(data);
    EXPECT_EQ(page.nameField()->text(), QStringLiteral("Living Room"));
    EXPECT_EQ(page.fileField()->text(), QStringLiteral("Room.mvs"));
    EXPECT_EQ(page.folderField()->text(), QStringLiteral("/scenes"));
    // The path is remembered even though reloading is off, so ticking the box later needs no new
    // load. A key that was never written also reads as false in the check that follows.
    EXPECT_EQ(
        QSettings().value(group + "/LastScene").toString(), QStringLiteral("/scenes/Room.mvs"));
    EXPECT_FALSE(QSettings().value(group + "/ReloadLastScene").toBool());

    // The asterisk is added to the displayed file name only; the test expects it right after the
    // call, with no events processed in between.
    m_viewModel->setSceneModified();
    EXPECT_EQ(page.fileField()->text(), QStringLiteral("Room.mvs*"));
    page.reloadLastSceneBox()->click();
    EXPECT_TRUE(QSettings().value(group + "/ReloadLastScene").toBool());
}

} // namespace
