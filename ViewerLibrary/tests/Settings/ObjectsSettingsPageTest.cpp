// The objects settings page over a real edit view-model holding two boxes:
// what it shows and enables for the selection, what its controls change,
// the position range from the scene's size and the direction indicator.
#include "TwoBoxSceneTest.h"

#include <ViewerLibrary/View/Settings/ObjectsSettingsPage.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::View::Settings::ObjectsSettingsPage;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;

namespace {

// Puts a settings page on top of the two-box scene and its view-model, so that a selection made
// through the base class shows up in the page's controls. Edits travel the other way: a control's
// signal makes the page change the selected object, and the tests read the result from the
// descriptors. The scene is loaded before the page is built, and the page is released before the
// base class cleans up.
class ObjectsSettingsPageTest : public TwoBoxSceneTest {
protected:
    void SetUp() override
    {
        // The scene spans (-1, -1, -1) to (3, 1, 1).
        loadTwoBoxes(QStringLiteral("ObjectsPage"));
        m_page = std::make_unique<ObjectsSettingsPage>(m_viewModel.get());
    }
    void TearDown() override
    {
        // The page was given a raw pointer to the view-model. Left to the fixture's destructor, it
        // would still exist while the base class's TearDown runs.
        m_page.reset();
        TwoBoxSceneTest::TearDown();
    }

    std::unique_ptr<ObjectsSettingsPage> m_page;
};

TEST_F(ObjectsSettingsPageTest, OneSelectedObjectIsShownAndEdited)
{
    // The object is moved directly and before it is selected, so the 1.5 on the slider has to come
    // from the page reading the object.
    m_descriptors[1]->sceneObject->setPosition({ 1.5f, 0.0f, 0.0f });
    select({ 1 });
    EXPECT_EQ(m_page->nameField()->text(), QStringLiteral("Right"));
    EXPECT_DOUBLE_EQ(m_page->positionSlider(0)->doubleValue(), 1.5);
    EXPECT_TRUE(m_page->positionSlider(0)->isEnabled());
    EXPECT_TRUE(m_page->visibilityBox()->isChecked());

    m_page->positionSlider(2)->setDoubleValue(0.5);
    // Emitted by hand to stand in for a user moving the slider, so the test does not depend on
    // whether setDoubleValue notifies anyone.
    emit m_page->positionSlider(2)->sliderValueChanged(0.5);
    EXPECT_FLOAT_EQ(m_descriptors[1]->sceneObject->getPosition()[2], 0.5f);

    m_page->nameField()->setText(QStringLiteral("Lamp"));
    // QLineEdit does not emit editingFinished when its text is set from code, only on Return or
    // when it loses focus, so the signal that commits the name is sent here.
    emit m_page->nameField()->editingFinished();
    EXPECT_EQ(m_descriptors[1]->name, L"Lamp");

    // The box was checked, so one click clears it and hides the object.
    m_page->visibilityBox()->click();
    EXPECT_FALSE(m_descriptors[1]->sceneObject->visible);
}

TEST_F(ObjectsSettingsPageTest, TwoSelectedObjectsDisableEveryControlAndEditNothing)
{
    select({ 0, 1 });
    // The casts give the list a common element type. Position and rotation are each represented by
    // one of their sliders.
    for (QWidget* control : { static_cast<QWidget*>(m_page->nameField()),
             static_cast<QWidget*>(m_page->positionSlider(0)),
             static_cast<QWidget*>(m_page->rotationSlider(1)),
             static_cast<QWidget*>(m_page->scaleSlider()),
             static_cast<QWidget*>(m_page->textureUnitSizeSlider()),
             static_cast<QWidget*>(m_page->flipBox()),
             static_cast<QWidget*>(m_page->visibilityBox()) })
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(m_page->nameField()->text().isEmpty());

    // Disabling a control stops the user but not signals emitted from code. These lines therefore
    // reach the page's handlers, which have to leave both objects alone while two are selected.
    m_page->nameField()->setText(QStringLiteral("Both"));
    emit m_page->nameField()->editingFinished();
    emit m_page->scaleSlider()->sliderValueChanged(3.0);
    for (const auto& descriptor : m_descriptors) {
        EXPECT_NE(descriptor->name, L"Both");
        EXPECT_EQ(descriptor->sceneObject->getScale(), 1.0f);
    }
}

TEST_F(ObjectsSettingsPageTest, PositionsRangeOverTheSceneDiagonalTimesTheRootOfTwo)
{
    // |(4, 2, 2)| = sqrt(24); times sqrt(2) gives sqrt(48).
    const double expected = std::sqrt(48.0);
    // All three axes get the same range, centred on zero and not on the scene's middle at (1, 0,
    // 0), even though the scene is longer along the first axis.
    for (int axis = 0; axis < 3; ++axis) {
        // The slider's limits are in thousandths: sqrt(48) is about 6.9282, so a limit near 6928
        // reads back as 6.928. The tolerance of one thousandth covers the rounding to a whole
        // step.
        EXPECT_NEAR(m_page->positionSlider(axis)->minimum() / 1000.0, -expected, 1e-3);
        EXPECT_NEAR(m_page->positionSlider(axis)->maximum() / 1000.0, expected, 1e-3);
    }
}

TEST_F(ObjectsSettingsPageTest, TheDirectionShowsAfterTheDelayOnItsLabels)
{
    m_page->setDirectionCode(6);
    // No events are processed between setting the code and this check, so a delayed update cannot
    // have arrived yet.
    EXPECT_EQ(m_viewModel->getDirectionIndicator(), 0) << "not before the delay";
    // The macro keeps processing events until the value matches or two seconds have passed, which
    // lets the delay run out without a fixed wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_viewModel->getDirectionIndicator(), 6, 2000);
    EXPECT_EQ(m_page->rotationLabel(0)->property("state").toString(), QStringLiteral("activated"));
    EXPECT_EQ(
        m_page->positionLabel(0)->property("state").toString(), QStringLiteral("deactivated"));

    m_page->setDirectionCode(9);
    // The indicator still holds 6 from the step before, so reaching 0 proves that the new code was
    // handled. The code 9 itself never becomes the expected value, and the label checked next
    // stays deactivated.
    QTRY_COMPARE_WITH_TIMEOUT(m_viewModel->getDirectionIndicator(), 0, 2000);
    EXPECT_EQ(
        m_page->rotationLabel(2)->property("state").toString(), QStringLiteral("deactivated"));
}

} // namespace
