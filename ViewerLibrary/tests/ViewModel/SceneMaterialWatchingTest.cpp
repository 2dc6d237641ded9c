// The scene's material files watched through the data monitor: the folders
// asked for, and the monitor's reports and renames emitted from a test
// thread as the monitoring thread would, reaching the GUI thread through
// the relays.
#include "EditViewModelFixture.h"

#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Monitoring/DataMonitor.h>

#include <miravel/mview/DiffuseMaterial.h>

#include <QMetaType>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::FileOrigin;
using Libraries::Materials::Descriptor::LumfFileMaterialOrigin;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialOrigin;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::SceneFileOrigin;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Monitoring::DataMonitor;
using Libraries::Monitoring::FileSystemMonitoringReport;

namespace {

/// Two materials of /w/a/m.lumf, one of /w/b/n.lumf, a slot and a material
/// the scene holds itself.
class SceneMaterialWatchingTest : public EditViewModelFixture {
protected:
    // Runs before each test on a fixture built anew, so renames and changed origins in one test do
    // not reach the next.
    void SetUp() override
    {
        EditViewModelFixture::SetUp();
        // The descriptor is built from /w/c/held.lumf, but its origin is replaced before install,
        // so /w/c must not turn up among the watched folders.
        m_held->setOrigin(std::make_shared<SceneFileOrigin>());
        m_slot->setMaterial(MIRAVEL::mview::DiffuseMaterial::create());
        // The order given here is the order in which the folders and the announced materials are
        // expected later.
        install({}, { m_m1, m_m2, m_n, m_slot, m_held });
        // Connected after install, so only signals raised by the test body are recorded. Each
        // signal adds its own copy of the list, so m_modified[i] is what the i-th signal carried.
        QObject::connect(m_viewModel.get(), &ViewModel::materialsExternallyModified,
            m_viewModel.get(), [this](const MaterialDescriptorListPtr& materials) {
                m_modified.push_back(*materials);
            });
    }

    /// A report for this view-model (or another client), emitted on a
    /// thread of its own and handled on the GUI thread.
    void report(const std::filesystem::path& path, int kind,
        const std::filesystem::path& newPath = {}, bool forThisViewModel = true)
    {
        auto report = std::make_shared<FileSystemMonitoringReport>(path, kind);
        report->newPath = newPath;
        // Subscribers are bare addresses. The casts give both branches one type, and the address
        // of m_control stands for a client that is not this view-model.
        report->subscribers.insert(forThisViewModel ? static_cast<const void*>(m_viewModel.get())
                                                    : static_cast<const void*>(&m_control));
        EmittingThread([&] { DataMonitor::getInstance()->fileOrDirectoryChanged()(report); });
        // The relay queues the report for the GUI thread, so it takes effect only when this thread
        // handles its events. Without this call the expectations would run too early.
        QCoreApplication::processEvents();
    }

    /// The folders of this view-model's latest monitoring request.
    std::vector<std::filesystem::path> watchedFolders() const
    {
        // Searched from the back, so the first match is the latest request, and requests of other
        // subscribers are skipped. An empty folder list is a valid result and differs from finding
        // no request.
        const auto requests = DataMonitor::getInstance()->queuedRequests();
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
            if ((*request)->subscriber == m_viewModel.get()) {
                std::vector<std::filesystem::path> folders;
                for (const auto& path : *(*request)->paths)
                    folders.push_back(*path);
                return folders;
            }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty list returned.
        ADD_FAILURE() << "no request";
        return {};
    }

    // The cast to a reference throws std::bad_cast when the origin is not a file, so a material
    // that lost its file fails the test instead of giving a wrong path.
    static std::filesystem::path pathOf(const SingleMaterialDescriptor& descriptor)
    {
        return dynamic_cast<const FileOrigin&>(*descriptor.getOrigin()).getPath();
    }

    std::shared_ptr<SingleMaterialDescriptor> m_m1 = fileMaterial("/w/a/m.lumf", "M1");
    std::shared_ptr<SingleMaterialDescriptor> m_m2 = fileMaterial("/w/a/m.lumf", "M2");
    std::shared_ptr<SingleMaterialDescriptor> m_n = fileMaterial("/w/b/n.lumf", "N");
    std::shared_ptr<SingleMaterialDescriptor> m_held = fileMaterial("/w/c/held.lumf", "H");
    std::shared_ptr<MaterialSlotDescriptor> m_slot = std::make_shared<MaterialSlotDescriptor>();
    std::vector<MaterialList> m_modified;
};

} // namespace

TEST_F(SceneMaterialWatchingTest, RelayedTypeNamesAreRegistered)
{
    // Queued calls look up their argument types by name at run time. A name that is not registered
    // would drop the call between the threads, so each spelling is checked.
    for (const char* name :
        { "Libraries::Monitoring::FileSystemMonitoringReportPtr", "const void*", "std::wstring",
            "lumf::LumfNodeName", "Libraries::Materials::Descriptor::MaterialDescriptorPtr" })
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST_F(SceneMaterialWatchingTest, TheFoldersOfTheSceneMaterialFilesAreWatched)
{
    // M1 and M2 share one file and give /w/a twice, N gives /w/b, and the slot and the held
    // material give nothing.
    EXPECT_EQ(watchedFolders(), (std::vector<std::filesystem::path> { "/w/a", "/w/a", "/w/b" }))
        << "in descriptor order, repeats kept";
    const auto added = fileMaterial("/w/d/new.lumf", "X");
    // The test asks for no update itself, so the delivery of the material must have led to the new
    // request.
    deliverMaterials({ added }, 0, materialRequest());
    EXPECT_EQ(
        watchedFolders(), (std::vector<std::filesystem::path> { "/w/a", "/w/a", "/w/b", "/w/d" }));
    // Closing has to send a request with no folders. Sending none would leave the earlier list as
    // the latest one.
    ASSERT_TRUE(m_viewModel->closeScene());
    EXPECT_TRUE(watchedFolders().empty());
}

TEST_F(SceneMaterialWatchingTest, AModifiedFileAnnouncesEveryMaterialOfThatFile)
{
    report("/w/a/m.lumf", FileSystemMonitoringReport::Modified);
    ASSERT_EQ(m_modified.size(), 1u);
    EXPECT_EQ(m_modified[0], (MaterialList { m_m1, m_m2 }));

    // Each of these four reports misses in a single respect. A modified folder does not stand for
    // the files in it, unlike a renamed one.
    report("/w/a", FileSystemMonitoringReport::Modified);
    report("/w/b/n.lumf", FileSystemMonitoringReport::Modified, {}, false);
    report("/w/elsewhere.lumf", FileSystemMonitoringReport::Modified);
    report("/w/b/n.lumf", FileSystemMonitoringReport::Added);
    EXPECT_EQ(m_modified.size(), 1u) << "a folder, another client, no match, another kind";

    // The lock holds back edits to the scene, but not the news that a file changed on disk.
    m_viewModel->setSceneLocked(true);
    report("/w/b/n.lumf", FileSystemMonitoringReport::Modified);
    ASSERT_EQ(m_modified.size(), 2u) << "also while the scene is locked";
    EXPECT_EQ(m_modified[1], MaterialList { m_n });
}

TEST_F(SceneMaterialWatchingTest, RenamesMoveThePathsOfFilesAndFolders)
{
    // A folder rename replaces the leading part of the path, so /w/a/m.lumf becomes /w/z/m.lumf
    // for both of its materials, while /w/b stays.
    report("/w/a", FileSystemMonitoringReport::Renamed, "/w/z");
    EXPECT_EQ(pathOf(*m_m1), "/w/z/m.lumf");
    EXPECT_EQ(pathOf(*m_m2), "/w/z/m.lumf");
    EXPECT_EQ(pathOf(*m_n), "/w/b/n.lumf");

    report("/w/b/n.lumf", FileSystemMonitoringReport::Renamed, "/w/b/o.lumf");
    EXPECT_EQ(pathOf(*m_n), "/w/b/o.lumf");
    EXPECT_EQ(pathOf(*m_m1), "/w/z/m.lumf");
    // A rename changes where a material comes from, not its content, so it is not announced as a
    // modification.
    EXPECT_TRUE(m_modified.empty());
    // The lists compare descriptor pointers, so the same descriptors must still be there after the
    // renames. The slot is not among the listed materials.
    EXPECT_EQ(m_viewModel->getListedMaterials(), (MaterialList { m_m1, m_m2, m_n, m_held }));
}

TEST_F(SceneMaterialWatchingTest, ADeletedFileLeavesItsMaterialsToTheScene)
{
    // Kept to show that the same material object survives and only the origin changes.
    const auto material = m_n->getMaterialData();
    report("/w/b/n.lumf", FileSystemMonitoringReport::Removed);
    EXPECT_TRUE(m_n->hasOriginType(MaterialOrigin::SceneFile));
    EXPECT_EQ(m_n->getMaterialData(), material);
    EXPECT_TRUE(m_m1->hasOriginType(MaterialOrigin::LumfFileMaterial));
    // Makes a fresh request from the current origins, in which N no longer has a folder.
    m_viewModel->updateMonitoredFolders();
    EXPECT_EQ(watchedFolders(), (std::vector<std::filesystem::path> { "/w/a", "/w/a" }));
    report("/w/b/n.lumf", FileSystemMonitoringReport::Modified);
    EXPECT_TRUE(m_modified.empty()) << "later reports never match it";
}

TEST_F(SceneMaterialWatchingTest, ARenamedMaterialRenamesEveryEqualDescriptor)
{
    // A second descriptor with the file and name of M1, so one rename has two matches in the
    // scene.
    const auto twin = fileMaterial("/w/a/m.lumf", "M1");
    auto materials = m_viewModel->getMaterialDescriptors();
    materials.push_back(twin);
    m_viewModel->setSceneMaterials(std::make_shared<MaterialList>(materials));
    QSignalSpy updated(m_viewModel.get(), &ViewModel::materialsUpdated);

    // The monitor passes a descriptor of its own that is not in the scene, so the match must go by
    // file and material name and not by pointer.
    const auto monitored = fileMaterial("/w/a/m.lumf", "M1");
    EmittingThread(
        [&] { DataMonitor::getInstance()->materialRenamed()(monitored, L"Brass", "Brass"); });
    QCoreApplication::processEvents();
    // One signal for each renamed descriptor, m_m1 and twin. The spy was made after
    // setSceneMaterials, so that call is not counted.
    EXPECT_EQ(updated.count(), 2);
    for (const auto& renamed : { m_m1, twin }) {
        EXPECT_EQ(renamed->getName(), L"Brass");
        EXPECT_EQ(
            dynamic_cast<const LumfFileMaterialOrigin&>(*renamed->getOrigin()).getMaterialName(),
            "Brass");
        EXPECT_EQ(pathOf(*renamed), "/w/a/m.lumf");
    }
    // M2 lies in the same file under another name and must be left alone.
    EXPECT_EQ(m_m2->getName(), L"M2");

    EmittingThread([&] { DataMonitor::getInstance()->materialRenamed()(nullptr, L"X", "X"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 2) << "no material, no match";
}
