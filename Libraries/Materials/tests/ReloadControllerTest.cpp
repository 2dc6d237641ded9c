/*
 * Tests what a MonitoringControl delivers when materials are read again from disk. The fixture
 * connects to its two signals: state changes go to a recorder by name, deliveries are stored
 * together with a "reloaded" record. The tests copy fixture files to a scratch folder, take
 * descriptors from them, partly change the files, then reload and wait for "Finished" before they
 * look at the deliveries.
 */
#include "BrowserTestTools.h"

#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <TestTools.h>

#include <gtest/gtest.h>

namespace Libraries::Materials::Control {
namespace {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;

// The arguments of one materialsReloaded signal. The two lists run in parallel: result i belongs
// to request i, and is null if nothing could be loaded.
struct Delivery {
    const void* requester;
    MaterialDescriptorListPtr materialsToReload;
    MaterialDescriptorListPtr reloadedMaterials;
};

/// A monitoring control whose deliveries and status records are recorded,
/// and a scratch folder of fixture copies.
struct ReloadFixture : ::testing::Test {
    ReloadFixture()
    {
        control.reloadStatusChanged().connect([this](const ReloadStatusPtr& status) {
            recorder.add(test::stateName(status->state));
        });
        control.materialsReloaded().connect(
            [this](const void* requester, const MaterialDescriptorListPtr& in,
                const MaterialDescriptorListPtr& out) {
                // The delivery is stored by the callable given to the recorder, which ties it to
                // its "reloaded" record.
                recorder.add("reloaded", [&] { deliveries.push_back({ requester, in, out }); });
            });
    }
    std::filesystem::path copy(const char* fixture, const std::string& name)
    {
        const auto target = scratch / name;
        std::filesystem::copy_file(test::browserFixtures / fixture, target);
        return target;
    }
    // The fixture's own address serves as the requester and has to come back in the delivery.
    // Returns once the first "Finished" is on record.
    void reload(const MaterialDescriptorListPtr& materials, bool allowCatalog = false)
    {
        control.reload(this, materials, allowCatalog);
        recorder.waitFor("Finished");
    }

    MIRAVEL::utils::test::ScratchFolder scratch;
    test::Recorder recorder;
    std::vector<Delivery> deliveries;
    // Declared last and so destroyed first, as its signals write to the recorder and the
    // deliveries.
    MonitoringControl control { 1e9 };
};

TEST_F(ReloadFixture, aDeletedFileGivesAnEmptyAnswerInItsPlace)
{
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    for (const char* name : { "a.lumf", "b.lumf", "c.lumf" })
        materials->push_back(test::singleOf(copy("single.lumf", name), "m1"));
    // Removed only after its descriptor was made, so the request still names three materials.
    std::filesystem::remove(scratch / "b.lumf");

    reload(materials);

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].requester, this);
    EXPECT_EQ(*deliveries[0].materialsToReload, *materials);
    const auto& results = *deliveries[0].reloadedMaterials;
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0] && results[0]->equals((*materials)[0].get()));
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2] && results[2]->equals((*materials)[2].get()));
}

TEST_F(ReloadFixture, aCatalogLeftWithOneMaterialComesBackAsThatMaterial)
{
    const auto file = copy("catalog3.lumf", "c.lumf");
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>(1, test::catalogOf(file));
    // Same path, new content: the descriptor still describes the catalog while the file now holds
    // a single material.
    std::filesystem::copy_file(test::browserFixtures / "single.lumf", file,
        std::filesystem::copy_options::overwrite_existing);

    reload(materials);

    ASSERT_EQ(deliveries.size(), 1u);
    const auto& result = (*deliveries[0].reloadedMaterials)[0];
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getTypeCode(), MaterialDescriptor::SingleMaterial);
}

TEST_F(ReloadFixture, aSingleMaterialOfAFileWithMoreComesBackAsItsCatalogOnlyWhenAllowed)
{
    const auto file = copy("catalog3.lumf", "c.lumf");
    auto materials
        = std::make_shared<std::vector<MaterialDescriptorPtr>>(1, test::singleOf(file, "m2"));

    reload(materials, false);
    control.reload(this, materials, true);
    // The "Finished" of the first reload is still on record, so this one has to wait for the
    // second.
    recorder.waitFor("Finished", 2);

    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(
        (*deliveries[0].reloadedMaterials)[0]->getTypeCode(), MaterialDescriptor::SingleMaterial);
    EXPECT_EQ(
        (*deliveries[1].reloadedMaterials)[0]->getTypeCode(), MaterialDescriptor::MaterialCatalog);
}

TEST_F(ReloadFixture, anEmptyListIsFramedAndDeliversNothing)
{
    control.reload(this, std::make_shared<std::vector<MaterialDescriptorPtr>>(), false);
    // An exact comparison: a "reloaded" record between the two states would fail it.
    EXPECT_EQ(recorder.waitFor("Finished"), (std::vector<std::string> { "Started", "Finished" }));
    EXPECT_TRUE(deliveries.empty());
}

} // namespace
} // namespace Libraries::Materials::Control
