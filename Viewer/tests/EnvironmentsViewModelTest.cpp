/*
 * Checks how the environments view-model builds its list from the batches a folder listing
 * delivers. Most batches are made up here and handed straight to the view-model's slot, which
 * fixes their order and content. The refresh test instead goes the whole way, from the side bar's
 * menu through the control to a scratch folder and back, and has to wait for the answer.
 */
#include "SideBarTestTools.h"

#include <Viewer/Control/Environments/EnvironmentsControl.h>
#include <Viewer/View/Environments/EnvironmentsListPopupMenu.h>
#include <Viewer/View/Environments/EnvironmentsListView.h>
#include <Viewer/View/Environments/EnvironmentsView.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QVariant>

namespace {

using namespace SideBarTest;
using Vistrel::Viewer::Control::Data::LoadStatus;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptor;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr;
using Vistrel::Viewer::ViewModel::Environments::EnvironmentsViewModel;
using Names = std::vector<std::wstring>;

/// Descriptors as the listing names map files: by their stems.
EnvironmentDescriptorListPtr maps(const std::vector<std::string>& files)
{
    auto list = std::make_shared<EnvironmentDescriptorListPtr::element_type>();
    for (const auto& file : files) {
        auto descriptor = std::make_shared<EnvironmentDescriptor>();
        descriptor->path = "/maps/" + file;
        descriptor->name = std::filesystem::path(file).stem().wstring();
        list->push_back(descriptor);
    }
    return list;
}

class EnvironmentsViewModelTest : public testing::Test {
protected:
    // Stops the control while the view-model still exists; the members are destroyed afterwards,
    // the view-model before the control it points to.
    void TearDown() override { m_control.stop(); }

    void deliver(const EnvironmentDescriptorListPtr& list, bool continued)
    {
        // The direct connection runs the slot within this call, so names() can be checked right
        // after. The slot is found by name and the type by its spelled-out text, so renaming
        // either makes the call fail at run time, not at compile time.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&m_viewModel, "onEnvironmentsLoadedUI", Qt::DirectConnection,
                QArgument<EnvironmentDescriptorListPtr>(
                    "Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr", list),
                Q_ARG(bool, continued)));
    }

    /// "*" stands for the point light.
    Names names() const
    {
        Names result;
        for (const auto& entry : m_viewModel.getEnvironmentList()->getEnvironments())
            result.push_back(
                entry->getDescriptor()->isPointLight ? L"*" : entry->getDescriptor()->name);
        return result;
    }

    Vistrel::Viewer::Control::Environments::EnvironmentsControl m_control;
    EnvironmentsViewModel m_viewModel { &m_control };
};

TEST_F(EnvironmentsViewModelTest, AFreshListingEndsWithThePointLightAndSortsAcrossBatches)
{
    EXPECT_EQ(names(), Names {});
    deliver(maps({ "b.exr", "A.hdr" }), false);
    // A continued batch is merged, not appended: a_b lands between A and b from the first batch,
    // and the point light stays last.
    deliver(maps({ "c.hdr", "a_b.exr" }), true);
    EXPECT_EQ(names(), (Names { L"A", L"a_b", L"b", L"c", L"*" }));

    deliver(maps({}), false);
    EXPECT_EQ(names(), Names { L"*" });
}

// The side bar's refresh empties the list; the view-model lists the folder
// under the data root again, and its closing empty batch brings back the
// point light alone.
TEST_F(EnvironmentsViewModelTest, TheSideBarsRefreshRebuildsTheListFromTheDataRoot)
{
    MIRAVEL::utils::test::ScratchFolder root;
    std::filesystem::create_directories(root / "Data" / "Environments");
    qApp->setProperty("DataRootPath", QString::fromStdString(root.path().string()));
    // Gives the refresh something to remove; the folder itself is empty, so old must not come
    // back.
    deliver(maps({ "old.exr" }), false);
    Vistrel::Viewer::View::Environments::EnvironmentsView page(&m_viewModel, nullptr);

    std::vector<int> states;
    QObject::connect(&m_viewModel, &EnvironmentsViewModel::loadStatusChanged,
        [&](const LoadStatusPtr& status) { states.push_back(status->state); });
    emit page.listView()->getPopupMenu()->refreshActionTriggered();
    // Still empty at this point, as the new listing's result arrives later, through the event
    // loop.
    EXPECT_EQ(names(), Names {});
    // Not a fatal assertion, so the application-wide property is reset below even if the listing
    // never finishes.
    EXPECT_TRUE(runUntil([&] { return !states.empty() && states.back() == LoadStatus::Finished; }));
    qApp->setProperty("DataRootPath", QVariant());
    EXPECT_EQ(names(), Names { L"*" });
}

} // namespace
