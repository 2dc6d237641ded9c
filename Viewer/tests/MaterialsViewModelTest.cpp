/*
 * Exercises the materials view model with a real control but without widgets. Some tests push
 * batches straight into the loading slot and read the resulting list back as names; another lets
 * the control list a scratch folder and processes events until the load status says it has
 * finished. The rest follow the current path up to the root and check which row numbers a
 * selection request turns into.
 */
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

namespace {

using namespace Libraries::Materials::Descriptor;
using Vistrel::Viewer::Control::Data::LoadStatus;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;
using Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel;

MaterialDescriptorPtr folder(const std::wstring& name)
{
    auto descriptor = std::make_shared<FileSystemFolderDescriptor>();
    descriptor->setName(name);
    return descriptor;
}

MaterialDescriptorPtr material(const std::wstring& name)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    return descriptor;
}

MaterialDescriptorListPtr listOf(std::vector<MaterialDescriptorPtr> descriptors)
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(descriptors));
}

class MaterialsViewModelTest : public testing::Test {
protected:
    /// A batch as the control thread delivers it: by slot name, with the
    /// registered type names.
    void deliver(const MaterialDescriptorListPtr& list, bool continued)
    {
        // The slot is looked up by name at run time, so a renamed slot or a differently spelled
        // argument type makes this return false instead of failing to compile. Q_ARG would pass
        // the short type name as written here, which is why the list goes through QArgument with
        // its full name. The direct connection runs the slot before the call returns, so names()
        // can be read right after.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&m_viewModel, "onMaterialsLoadedUI", Qt::DirectConnection,
                QArgument<MaterialDescriptorListPtr>(
                    "Libraries::Materials::Descriptor::MaterialDescriptorListPtr", list),
                Q_ARG(bool, continued)));
    }

    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> result;
        for (const auto& entry : m_viewModel.getMaterialList()->getMaterials())
            result.push_back(entry->getDescriptor()->getName());
        return result;
    }

    Vistrel::Viewer::Control::Materials::MaterialsControl m_control;
    // Declared after the control it points to, so it is built later and destroyed earlier.
    MaterialsViewModel m_viewModel { &m_control };
};

using Names = std::vector<std::wstring>;

TEST_F(MaterialsViewModelTest, AFirstBatchReplacesTheListEvenWhenEmptyLaterBatchesSortIn)
{
    deliver(listOf({ material(L"b"), folder(L"z") }), false);
    deliver(listOf({ material(L"a"), material(L"c") }), true);
    // The folder "z" leads although its name sorts last; the materials follow by name across both
    // batches, so "a" from the second batch lands before "b" from the first.
    EXPECT_EQ(names(), (Names { L"z", L"a", L"b", L"c" }));

    deliver(listOf({}), false);
    EXPECT_EQ(names(), Names {});
}

TEST_F(MaterialsViewModelTest, ResultsFromTheControlThreadArriveOnTheGuiThread)
{
    MIRAVEL::utils::test::ScratchFolder folder;
    std::filesystem::create_directory(folder / "sub");
    std::vector<int> states;
    QObject::connect(&m_viewModel, &MaterialsViewModel::loadStatusChanged,
        [&](const LoadStatusPtr& status) { states.push_back(status->state); });
    std::vector<std::filesystem::path> paths;
    QObject::connect(&m_viewModel, &MaterialsViewModel::currentPathChanged,
        [&](const std::filesystem::path& path) { paths.push_back(path); });

    // The path goes in with a trailing slash, but the current path is compared with the bare
    // folder below. std::filesystem::path treats "x/" and "x" as different, so the slash has to be
    // dropped on the way.
    m_viewModel.setCurrentPath(folder.path().string() + "/");
    QElapsedTimer guard;
    guard.start();
    // Results reach the view model through this thread's event loop, so it has to be run here. The
    // 60 second limit keeps a status that never comes from hanging the test.
    while ((states.empty() || states.back() != LoadStatus::Finished) && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(names(), Names { L"sub" });
    EXPECT_EQ(m_viewModel.getCurrentPath(), folder.path());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), LoadStatus::Started);

    // The folder listed already, written either way, does not list again.
    m_viewModel.setCurrentPath(folder.path());
    m_viewModel.setCurrentPath(folder.path().string() + "/");
    EXPECT_EQ(paths.size(), 1u);
}

TEST_F(MaterialsViewModelTest, NavigatingUpStopsAtTheRoot)
{
    std::vector<bool> options;
    QObject::connect(&m_viewModel, &MaterialsViewModel::navigationOptionsChanged,
        [&](bool enabled) { options.push_back(enabled); });
    m_viewModel.setCurrentPath("/tmp");
    m_viewModel.navigateUp();
    EXPECT_EQ(m_viewModel.getCurrentPath(), std::filesystem::path("/"));
    m_viewModel.navigateUp();
    EXPECT_EQ(m_viewModel.getCurrentPath(), std::filesystem::path("/"));
    // Three calls give two signals: true for "/tmp", false on reaching "/", and none for the
    // second step up, which changes nothing.
    EXPECT_EQ(options, (std::vector<bool> { true, false }));
    m_viewModel.abort();
}

TEST_F(MaterialsViewModelTest, SelectionRequestsNameTheFirstEqualEntryPerDescriptor)
{
    // Each call makes a new descriptor, so a match below can only come from comparing contents,
    // not pointers.
    const auto withOrigin = [](const std::wstring& path) {
        auto descriptor = std::make_shared<FileSystemFolderDescriptor>();
        descriptor->setName(path);
        descriptor->setOrigin(std::make_shared<FolderOrigin>(path));
        return descriptor;
    };
    deliver(listOf({ withOrigin(L"/a"), withOrigin(L"/b") }), false);
    std::vector<std::vector<int>> requests;
    QObject::connect(m_viewModel.getMaterialList().get(),
        &Libraries::Materials::MaterialLists::MaterialList::selectMaterialsRequested,
        [&](std::vector<int> indexes, bool clear) {
            EXPECT_TRUE(clear);
            requests.push_back(indexes);
        });
    m_viewModel.selectMaterials(
        listOf({ withOrigin(L"/b"), withOrigin(L"/b"), withOrigin(L"/c") }));
    m_viewModel.selectMaterials(listOf({ withOrigin(L"/c") }));
    m_viewModel.selectMaterials(nullptr);
    // Rows are /a = 0 and /b = 1. The first request names /b twice and skips the unknown /c,
    // giving { 1, 1 }; the second finds nothing and still asks for an empty selection; the null
    // list sends no request.
    EXPECT_EQ(requests, (std::vector<std::vector<int>> { { 1, 1 }, {} }));
}

} // namespace
