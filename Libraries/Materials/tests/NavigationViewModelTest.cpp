/*
 * Checks how a NavigationViewModel moves between the top level and opened containers, and what it
 * does with lists that arrive for them. The tests call the view-model's open, up and back
 * operations directly and read the current level, where null stands for the top level. Loaded
 * materials are not awaited from a controller: deliver() calls the receiving slot itself, so a
 * test decides which container a batch belongs to and when it comes. A last test covers the size
 * limit of the history alone.
 */
#include "BrowserTestTools.h"

#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/Control/NavigationControl.h>
#include <Libraries/Materials/Navigation/NavigationHistory.h>
#include <Libraries/Materials/Navigation/NavigationViewModel.h>

#include <gtest/gtest.h>

namespace Libraries::Materials::Navigation {
namespace {

using Control::NavigationRequest;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;

/// A view-model over the top-level containers A and B (files that need not
/// exist: only the levels and the history are looked at).
struct ViewModelFixture : ::testing::Test {
    ViewModelFixture()
    {
        // Both containers must be in the top-level list, because going back passes over a
        // container that is no longer there.
        viewModel.topLevelMaterials().addMaterials(
            std::make_shared<std::vector<MaterialDescriptorPtr>>(std::vector { a, b }), false,
            false);
        QObject::connect(&viewModel, &NavigationViewModel::levelChanged,
            [this](bool topLevel) { levels.push_back(topLevel); });
    }
    void deliver(const MaterialDescriptorPtr& container,
        std::vector<MaterialDescriptorPtr> materials, bool continued)
    {
        auto request = std::make_shared<NavigationRequest>(
            NavigationRequest::OpenContainer, container, nullptr);
        // The slot is called by name, and the direct connection makes it run before this call
        // returns, so a test can check the result at once. The argument types are written with
        // their full namespaces because they are matched against the slot's signature as text.
        ASSERT_TRUE(QMetaObject::invokeMethod(&viewModel, "onNavigationMaterialsLoadedUI",
            Qt::DirectConnection,
            Q_ARG(Libraries::Materials::Control::NavigationRequestPtr, request),
            Q_ARG(Libraries::Materials::Descriptor::MaterialDescriptorListPtr,
                std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(materials))),
            Q_ARG(bool, continued)));
    }

    MaterialDescriptorPtr a = test::catalogOf("/missing/A.lumf");
    MaterialDescriptorPtr b = test::catalogOf("/missing/B.lumf");
    // The controls are declared before the view-model, which holds their addresses, so they are
    // built before it and destroyed after it.
    Control::NavigationControl navigationControl;
    Control::MonitoringControl monitoringControl;
    NavigationViewModel viewModel { &navigationControl, &monitoringControl };
    // One entry for each levelChanged signal, holding its argument; an empty vector means that
    // none was emitted.
    std::vector<bool> levels;
};

TEST_F(ViewModelFixture, backGoesToWhereTheLastOpenStartedThenToTheOlderContainer)
{
    viewModel.openMaterial(a);
    viewModel.navigateUp();
    viewModel.openMaterial(b);
    EXPECT_EQ(viewModel.currentLevel(), b);

    // The last open started at the top level, so the first step back gives null. The second
    // reaches A, which was left by going up.
    viewModel.navigateBackward();
    EXPECT_FALSE(viewModel.currentLevel());
    viewModel.navigateBackward();
    EXPECT_EQ(viewModel.currentLevel(), a);
}

TEST_F(ViewModelFixture, backSkipsAContainerThatLeftTheList)
{
    viewModel.openMaterial(a);
    viewModel.navigateUp();
    viewModel.openMaterial(b);
    viewModel.navigateBackward();
    // A is taken out while it is only in the history. The next step back finds no usable entry, so
    // the level stays at the top and the stack ends up empty.
    viewModel.topLevelMaterials().removeMaterials(
        std::make_shared<std::vector<MaterialDescriptorPtr>>(1, a));

    viewModel.navigateBackward();
    EXPECT_FALSE(viewModel.currentLevel());
    EXPECT_TRUE(viewModel.history().backwardStack().empty());
}

TEST_F(ViewModelFixture, aBatchOfALevelLeftChangesNothing)
{
    viewModel.openMaterial(a);
    viewModel.openMaterial(b);
    // B is the current level by now, so this late batch for A must neither add a material nor
    // announce a level.
    deliver(a, { test::singleOf("/missing/A.lumf", "m1") }, false);
    EXPECT_EQ(viewModel.lowerLevelMaterials().materialList().getMaterialCount(), 0);
    EXPECT_TRUE(levels.empty());

    // The first batch for B announces the level once with false. The second is marked as
    // continued, so it adds to the list, giving two materials and still one signal.
    deliver(b, { test::singleOf("/missing/B.lumf", "m1") }, false);
    deliver(b, { test::singleOf("/missing/B.lumf", "m2") }, true);
    EXPECT_EQ(viewModel.lowerLevelMaterials().materialList().getMaterialCount(), 2);
    EXPECT_EQ(levels, std::vector<bool> { false });
}

TEST(NavigationHistory, pushKeepsTheNewestEntries)
{
    // With room for two entries, pushing null, a and b drops the null, which counts as an entry
    // like the others. The stack lists the oldest entry first.
    NavigationHistory history(2);
    const auto a = test::catalogOf("/a.lumf");
    const auto b = test::catalogOf("/b.lumf");
    history.push(nullptr);
    history.push(a);
    history.push(b);
    EXPECT_EQ(history.backwardStack(), (std::vector<MaterialDescriptorPtr> { a, b }));
}

} // namespace
} // namespace Libraries::Materials::Navigation
