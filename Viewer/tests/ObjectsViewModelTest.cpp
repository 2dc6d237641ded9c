/*
 * Checks how the objects view model turns batches into its sorted list, without a window. One test
 * pushes batches straight into the loading slot; the other starts a real listing through the
 * control and processes events until it has finished. Both read the list back as plain names.
 */
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QVariant>

namespace {

using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Vistrel::Viewer::Control::Data::LoadStatus;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;
using Vistrel::Viewer::ViewModel::Objects::ObjectsViewModel;
using Names = std::vector<std::wstring>;

SceneObjectDescriptorListPtr objects(const Names& names)
{
    auto list = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    for (const auto& name : names) {
        auto descriptor = std::make_shared<SceneObjectDescriptor>();
        descriptor->name = name;
        list->push_back(descriptor);
    }
    return list;
}

class ObjectsViewModelTest : public testing::Test {
protected:
    void deliver(const SceneObjectDescriptorListPtr& list, bool continued)
    {
        // The slot is found by its name and type names at run time, so a mismatch shows only as a
        // false result here. It runs before the call returns.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&m_viewModel, "onObjectsLoadedUI", Qt::DirectConnection,
                QArgument<SceneObjectDescriptorListPtr>(
                    "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr", list),
                Q_ARG(bool, continued)));
    }

    Names names() const
    {
        Names result;
        for (const auto& entry : m_viewModel.getObjectList()->getEntries())
            result.push_back(entry->getDescriptor()->name);
        return result;
    }

    Vistrel::Viewer::Control::Objects::ObjectsControl m_control;
    // Takes a pointer to the control, so it must be declared after it and is destroyed first.
    ObjectsViewModel m_viewModel { &m_control };
};

TEST_F(ObjectsViewModelTest, BatchesKeepTheNameOrderAndOnlyAFirstBatchClears)
{
    deliver(objects({ L"sphere", L"Box" }), false);
    deliver(objects({ L"cylinder", L"apple" }), true);
    // Case does not count in the order: by character code "Box" would come before "apple", since B
    // is 66 and a is 97. The second batch is merged in, not appended.
    EXPECT_EQ(names(), (Names { L"apple", L"Box", L"cylinder", L"sphere" }));
    deliver(objects({ L"torus" }), false);
    EXPECT_EQ(names(), Names { L"torus" });
}

// The listed folder lies under the data root; an empty one still sends its
// closing empty batch, which clears what an earlier listing left.
TEST_F(ObjectsViewModelTest, InitializeListsTheObjectsFolderOfTheDataRoot)
{
    MIRAVEL::utils::test::ScratchFolder root;
    std::filesystem::create_directories(root / "Data" / "Objects");
    qApp->setProperty("DataRootPath", QString::fromStdString(root.path().string()));
    // Gives the listing something to clear; without it an empty list at the end would prove
    // nothing.
    deliver(objects({ L"left over" }), false);

    std::vector<int> states;
    QObject::connect(&m_viewModel, &ObjectsViewModel::loadStatusChanged,
        [&](const LoadStatusPtr& status) { states.push_back(status->state); });
    m_viewModel.initialize();
    QElapsedTimer guard;
    guard.start();
    // The statuses arrive through this thread's event loop; the limit of 60 seconds ends the wait
    // if the last one never comes.
    while ((states.empty() || states.back() != LoadStatus::Finished) && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Removed before the checks, because a failing ASSERT leaves the test at once and the data
    // root would stay set for later tests.
    qApp->setProperty("DataRootPath", QVariant());

    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), LoadStatus::Started);
    EXPECT_EQ(states.back(), LoadStatus::Finished);
    EXPECT_EQ(names(), Names {});
}

} // namespace
