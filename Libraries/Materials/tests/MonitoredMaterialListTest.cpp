/*
 * Checks how a list of materials follows changes on disk. The tests fill the list, hand it reports
 * as the monitor would, and look at the remaining entries, the signals sent and the reload states.
 * In the other direction they read the requests which the list queues for the monitor. Reports and
 * renames are delivered by calling the list's slots by name on the test's own thread, so their
 * effect on the entries can be checked at once. Two further tests cover the copy the monitor
 * passes on and the registered type names.
 */
#include "BrowserTestTools.h"

#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/MaterialLists/MonitoredMaterialList.h>
#include <Libraries/Monitoring/DataMonitor.h>

#include <gtest/gtest.h>

namespace Libraries::Materials::MaterialLists {
namespace {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;
using Monitoring::FileSystemMonitoringReport;

// The monitor of this program never runs its thread: requests stay queued
// for the tests to read, and reports come only from the tests.
const bool monitorOff = (Monitoring::monitoringEnabled = false, true);

MaterialDescriptorListPtr listOf(std::initializer_list<MaterialDescriptorPtr> descriptors)
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>(descriptors);
}

// The name is the last part of the path, so "/t/x" gives a folder called "x", as a real folder
// entry would be named.
MaterialDescriptorPtr folderOf(const std::filesystem::path& path)
{
    return test::describe<Descriptor::FileSystemFolderDescriptor, Descriptor::FolderOrigin>(
        path.filename().wstring(), path);
}

// The cast is to a reference, so an entry whose origin is not a file throws instead of yielding a
// null pointer.
std::filesystem::path pathOf(const MaterialDescriptorPtr& descriptor)
{
    return dynamic_cast<const Descriptor::FileOrigin&>(*descriptor->getOrigin()).getPath();
}

// The control is declared before the list because the list receives its address: it has to exist
// first and be destroyed last.
struct MonitoredListFixture : ::testing::Test {
    // Each signal adds one element to its vector, so the vector's size counts the notices and each
    // element holds the materials of one notice. For renames only the new descriptors are kept.
    MonitoredListFixture()
    {
        QObject::connect(&list, &MonitoredMaterialList::materialsRemoved,
            [this](const MaterialDescriptorListPtr& removed) { removals.push_back(removed); });
        QObject::connect(&list, &MonitoredMaterialList::materialsRenamed,
            [this](const MaterialDescriptorListPtr&, const MaterialDescriptorListPtr& renamed) {
                renamings.push_back(renamed);
            });
        control.reloadStatusChanged().connect([this](const Control::ReloadStatusPtr& status) {
            recorder.add(test::stateName(status->state));
        });
    }
    // Delivers a report to the list's slot by name with a direct call, so the slot has finished
    // when this returns. The type in Q_ARG has to be spelled as the slot declares it, or the call
    // fails and the assertion stops the helper. Without a given subscriber, the report is
    // addressed to the list under test.
    void report(const std::filesystem::path& path, int kind,
        const std::filesystem::path& newPath = {}, const void* subscriber = nullptr)
    {
        auto made = std::make_shared<FileSystemMonitoringReport>(path, kind);
        made->newPath = newPath;
        made->subscribers = { subscriber ? subscriber : &list };
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&list, "onFileOrDirectoryChangedUI", Qt::DirectConnection,
                Q_ARG(Libraries::Monitoring::FileSystemMonitoringReportPtr, made)));
    }
    std::vector<std::filesystem::path> entryPaths()
    {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : list.materialList().getMaterials())
            paths.push_back(pathOf(entry->getDescriptor()));
        return paths;
    }

    Control::MonitoringControl control { 1e9 };
    MonitoredMaterialList list { &control, false };
    std::vector<MaterialDescriptorListPtr> removals;
    std::vector<MaterialDescriptorListPtr> renamings;
    test::Recorder recorder;
};

TEST_F(MonitoredListFixture, aRemovedFileTakesAllItsEntriesInOneNotice)
{
    // The entries of the removed file are not adjacent: they are the first, second and fourth. All
    // three must go in a single notice, while the entry from the other file stays.
    list.addMaterials(listOf({ test::singleOf("/t/c.lumf", "m1"), test::singleOf("/t/c.lumf", "m2"),
                          test::singleOf("/t/d.lumf", "m1"), test::singleOf("/t/c.lumf", "m3") }),
        true, false);
    report("/t/c.lumf", FileSystemMonitoringReport::Removed);

    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0]->size(), 3u);
    EXPECT_EQ(entryPaths(), std::vector<std::filesystem::path> { "/t/d.lumf" });
}

TEST_F(MonitoredListFixture, aReportNamingAnotherSubscriberChangesNothing)
{
    // Only the address of this variable matters, as a subscriber that is not the list.
    int other = 0;
    list.addMaterials(listOf({ test::singleOf("/t/c.lumf", "m1") }), true, false);
    report("/t/c.lumf", FileSystemMonitoringReport::Removed, {}, &other);
    EXPECT_TRUE(removals.empty());
    EXPECT_EQ(list.materialList().getMaterialCount(), 1);
}

TEST_F(MonitoredListFixture, onlyAModifiedFileStartsAReload)
{
    list.addMaterials(listOf({ test::singleOf("/t/s/c.lumf", "m1") }), true, false);
    // The report names the folder and not a file in the list. If it started a reload as well, the
    // recorder would show extra states in front of those expected below.
    report("/t/s", FileSystemMonitoringReport::Modified); // matches through the folder only
    report("/t/s/c.lumf", FileSystemMonitoringReport::Modified);
    // Jobs run in order: once the file's job has finished, a folder job
    // would have shown up before it.
    EXPECT_EQ(recorder.waitFor("Finished"),
        (std::vector<std::string> { "Started", "Progress", "Finished" }));
}

TEST_F(MonitoredListFixture, clearAsksTheMonitorToReplaceWithNothing)
{
    list.addMaterials(listOf({ test::singleOf("/t/c.lumf", "m1") }), true, false);
    list.clear();
    // The monitor is one shared instance and its queue may still hold requests from earlier tests,
    // so only the last request is examined.
    const auto requests = Monitoring::DataMonitor::getInstance()->queuedRequests();
    ASSERT_FALSE(requests.empty());
    const auto& last = *requests.back();
    EXPECT_EQ(last.subscriber, &list);
    // Replacing with an empty set of paths drops whatever the list had asked for before.
    EXPECT_EQ(last.mode, Monitoring::FileSystemMonitoringRequest::Replace);
    EXPECT_TRUE(last.paths->empty());
}

TEST_F(MonitoredListFixture, addingWithoutClearingAddsTheFolders)
{
    // The first flag, which says whether to clear first, is false here, so the request adds to the
    // earlier paths instead of replacing them. What is watched is the folder of the file:
    // "/t/a/c.lumf" gives "/t/a".
    list.addMaterials(listOf({ test::singleOf("/t/a/c.lumf", "m1") }), false, false);
    const auto requests = Monitoring::DataMonitor::getInstance()->queuedRequests();
    const auto& last = *requests.back();
    EXPECT_EQ(last.mode, Monitoring::FileSystemMonitoringRequest::Add);
    ASSERT_EQ(last.paths->size(), 1u);
    EXPECT_EQ(*last.paths->front(), "/t/a");
}

TEST_F(MonitoredListFixture, aRenamedFolderKeepsThePathsBelowIt)
{
    // The list holds the folder itself, a file directly in it and a file one level deeper. Each
    // must swap only the leading "/t/x" for "/t/y", so "/t/x/s/m.lumf" becomes "/t/y/s/m.lumf",
    // and the order of the entries must stay.
    list.addMaterials(listOf({ test::singleOf("/t/x/s/m.lumf", "m1"), folderOf("/t/x"),
                          test::singleOf("/t/x/n.lumf", "m1") }),
        true, false);
    report("/t/x", FileSystemMonitoringReport::Renamed, "/t/y");

    EXPECT_EQ(entryPaths(),
        (std::vector<std::filesystem::path> { "/t/y/s/m.lumf", "/t/y", "/t/y/n.lumf" }));
    ASSERT_EQ(renamings.size(), 1u);
    // The entry of the folder itself takes its name from the new path.
    EXPECT_EQ((*renamings[0])[1]->getName(), L"y");
    EXPECT_EQ((*renamings[0])[0]->getName(), L"m1"); // single materials keep their names
}

TEST_F(MonitoredListFixture, aRenamedCatalogTakesTheNewStem)
{
    list.addMaterials(listOf({ test::catalogOf("/t/old.lumf") }), true, false);
    // A catalog is named after its file without the extension, so "new.lumf" gives "new". Single
    // materials differ in this: their names do not follow the path.
    report("/t/old.lumf", FileSystemMonitoringReport::Renamed, "/t/new.lumf");
    EXPECT_EQ(entryPaths(), std::vector<std::filesystem::path> { "/t/new.lumf" });
    EXPECT_EQ(list.materialList().getMaterials()[0]->getDescriptor()->getName(), L"new");
}

TEST_F(MonitoredListFixture, aRenamedLayeredMaterialMatchesItsMultiLayeredTwin)
{
    // The renamed descriptor is of the multi-layered kind, while the list holds a single material
    // with the same file and material name. The two must be matched despite their different types.
    auto layered = test::describe<Descriptor::MultiLayeredMaterialDescriptor,
        Descriptor::LumfMultiLayeredFileOrigin>(L"Combined", "/t/c.lumf", std::string("Combined"));
    list.addMaterials(
        listOf({ test::singleOf("/t/c.lumf", "Combined"), test::singleOf("/t/c.lumf", "Other") }),
        true, false);
    ASSERT_TRUE(QMetaObject::invokeMethod(&list, "onMaterialRenamedUI", Qt::DirectConnection,
        Q_ARG(Libraries::Materials::Descriptor::MaterialDescriptorPtr, layered),
        Q_ARG(std::wstring, L"Renamed"), Q_ARG(std::string, "Renamed")));
    ASSERT_EQ(renamings.size(), 1u);
    // "Other" lies in the same file but has another material name, so it must not be part of the
    // notice.
    ASSERT_EQ(renamings[0]->size(), 1u);
    // Both the displayed name and the material name kept in the origin have to change; otherwise
    // the entry would still refer to the old material in the file.
    const auto& renamed = *(*renamings[0])[0];
    EXPECT_EQ(renamed.getName(), L"Renamed");
    EXPECT_EQ(dynamic_cast<const Descriptor::LumfFileMaterialOrigin&>(*renamed.getOrigin())
                  .getMaterialName(),
        "Renamed");
}

} // namespace
} // namespace Libraries::Materials::MaterialLists

namespace Libraries::Materials::MaterialLists {
namespace {

TEST(MonitorableMaterialDescriptor, theMonitorPassesOnACopyOfTheSameKind)
{
    const auto original = test::catalogOf("/t/c.lumf");
    // Declared before the connection, so that the connection is closed before the variable its
    // handler writes to goes away.
    Monitoring::Descriptor::MonitorableDescriptorPtr received;
    boost::signals2::scoped_connection connection
        = Monitoring::DataMonitor::getInstance()->descriptorChanged().connect(
            [&](const Monitoring::Descriptor::MonitorableDescriptorPtr& copy) { received = copy; });
    // The handler runs within this call, so the result can be read right after it.
    Monitoring::DataMonitor::getInstance()->notifyDescriptorChanged(*original);

    const auto copy = std::dynamic_pointer_cast<Descriptor::MaterialCatalogDescriptor>(received);
    ASSERT_TRUE(copy);
    // It must be a different object with equal content and the same concrete type; the cast above
    // has already checked the type.
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->equals(original.get()));
}

TEST(MonitoredMaterialListMetaTypes, areRegisteredUnderTheirNames)
{
    Control::MonitoringControl control;
    // The names are looked up only after a list has been constructed. Qt needs them registered to
    // pass these types by name in queued calls, and an unregistered name gives UnknownType.
    MonitoredMaterialList list(&control, false);
    for (const char* name : { "Libraries::Monitoring::FileSystemMonitoringReportPtr",
             "Libraries::Materials::Control::NavigationRequestPtr",
             "Libraries::Materials::Control::NavigationStatusPtr",
             "Libraries::Materials::Control::ReloadStatusPtr",
             "Libraries::Materials::Descriptor::MaterialDescriptorListPtr",
             "Libraries::Materials::Descriptor::MaterialDescriptorPtr" })
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

} // namespace
} // namespace Libraries::Materials::MaterialLists
