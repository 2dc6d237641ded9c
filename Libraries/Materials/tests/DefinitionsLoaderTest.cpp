// The process-wide loading of the definitions, from the test's own folders
// (QtCoreApplicationEnvironment.cpp).

#include "DefinitionFiles.h"

#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>

#include <TestTools.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Libraries::Materials::MetaData;
using Libraries::Basics::Exceptions::ExceptionList;

namespace {

/// Fresh data and application data folders, and nothing loaded.
class DefinitionsLoader : public ::testing::Test {
protected:
    // Both folders are put in place before the reset, so that the first request of the test loads
    // from them. Needs a running QCoreApplication, as qApp is dereferenced.
    void SetUp() override
    {
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
        m_appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
        // Unlike the data root, this folder is not a scratch folder, so files left by an earlier
        // run have to be removed by hand.
        std::filesystem::remove_all(m_appData);
        resetLoadedDefinitionsForTesting();
    }
    void TearDown() override
    {
        // Loaded definitions belong to the process, not to the fixture; without this a later test
        // would be given the sets of this one.
        resetLoadedDefinitionsForTesting();
        std::filesystem::remove_all(m_appData);
    }

    std::filesystem::path dataFolder() const
    {
        return m_dataRoot.path() / "Data" / "Lumf" / "Definitions";
    }
    std::filesystem::path appDataFolder() const { return m_appData / "Definitions"; }
    // Creates the folder on demand. SetUp leaves both folders absent, which is the state the test
    // without any folder relies on.
    void write(const std::filesystem::path& folder, const std::string& name,
        const std::string& rootAttributes, const std::string& body = "")
    {
        std::filesystem::create_directories(folder);
        definition_files::write(folder / name, definition_files::document(body, rootAttributes));
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    std::filesystem::path m_appData;
};

std::vector<std::wstring> idsOf(const LumfMetaDataDefinitionSets& sets)
{
    std::vector<std::wstring> ids;
    for (const auto& set : sets)
        ids.push_back(set->getId());
    return ids;
}

} // namespace

// The order matters beyond this test: when two folders define the same set, the one read first
// wins.
TEST_F(DefinitionsLoader, FoldersAreTheDataFolderThenTheApplicationDataFolderOnce)
{
    const auto folders = getDefinitionFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], dataFolder());
    EXPECT_EQ(folders[1], appDataFolder());
}

// The second "A" clashes by its ID alone, as its node "NX" is new. "b.xml" has a bad attribute but
// still supplies its set, so the throw reports problems without discarding what was loaded.
TEST_F(DefinitionsLoader, FirstRequestThrowsTheErrorsLaterOnesReturnTheSameSets)
{
    write(dataFolder(), "a.xml", R"(ID="A" DisplayName="A" LumfNode="NA")");
    write(appDataFolder(), "a.xml", R"(ID="A" DisplayName="Other" LumfNode="NX")");
    write(appDataFolder(), "b.xml", R"(ID="B" DisplayName="B" LumfNode="NB")",
        R"(<Properties><Group Visible="x"/></Properties>)");

    LumfMetaDataDefinitionSetsPtr first;
    try {
        LumfMetaDataDefinitions::getInstance();
        FAIL() << "the errors of the first load were not thrown";
    } catch (const ExceptionList& errors) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < errors.getExceptionCount(); ++i)
            texts.push_back(definition_files::describe(errors.getException(i)));
        // Brings the messages into a fixed order; both paths share their folder, so "a.xml" sorts
        // before "b.xml".
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts,
            (std::vector<std::string> {
                (appDataFolder() / "a.xml").string()
                    + R"(|A definition set with identifier "A" or Lumf root node specification "NX" already exists. )"
                      R"(This definition set is ignored; please specify a unique 'Identifier' and 'LumfNode' for this )"
                      R"(definition set.)",
                (appDataFolder() / "b.xml").string()
                    + R"(|Attribute "Visible" of <Group> has an invalid value "x")",
            }));
    }
    const auto sets = LumfMetaDataDefinitions::getInstance();
    ASSERT_TRUE(sets);
    EXPECT_EQ(idsOf(*sets), (std::vector<std::wstring> { L"A", L"B" }));
    // "A" rather than "Other" proves that the set from the data folder was kept.
    EXPECT_EQ(sets->getSets()[0]->getDisplayName(), L"A");
    EXPECT_EQ(LumfMetaDataDefinitions::getInstance(), sets);
}

// Absent folders are no error: the first request returns an empty collection instead of throwing
// or giving null.
TEST_F(DefinitionsLoader, WithoutAnyFolderTheCollectionIsEmpty)
{
    const auto sets = LumfMetaDataDefinitions::getInstance();
    ASSERT_TRUE(sets);
    EXPECT_TRUE(sets->empty());
}

// Eight threads race for the first load. Exactly one may receive the single error, and the other
// seven must get the finished collection.
TEST_F(DefinitionsLoader, ConcurrentFirstRequestsReadTheFilesOnce)
{
    write(dataFolder(), "bad.xml", R"(ID="A" DisplayName="A" LumfNode="NA")",
        R"(<Properties><Group Visible="x"/></Properties>)");
    std::atomic<int> thrown { 0 };
    // Sized up front so that each thread writes only its own element and needs no lock; the slot
    // of the thread that gets the exception stays null.
    std::vector<LumfMetaDataDefinitionSetsPtr> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&thrown, &results, i] {
            // An exception that left the thread function would end the process, so the expected
            // one is caught and counted here.
            try {
                results[i] = LumfMetaDataDefinitions::getInstance();
            } catch (const ExceptionList& errors) {
                if (errors.getExceptionCount() == 1)
                    ++thrown;
            }
        });
    }
    // Results and counter are only read once every thread has finished.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(thrown.load(), 1);
    const auto loaded = LumfMetaDataDefinitions::getInstance();
    int same = 0;
    for (const auto& result : results)
        same += result == loaded ? 1 : 0;
    // Eight requests less the one that threw leaves seven equal pointers.
    EXPECT_EQ(same, 7);
}
