/*
 * Finds the folders with metadata definitions and reads them once for the whole process. The first
 * getInstance() call does the reading, and later calls share its result until the reset function
 * drops it. One mutex guards the stored sets, so concurrent callers wait for a read in progress
 * instead of starting their own.
 */
#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/PathText.h>

#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace Libraries::Materials::MetaData {

namespace {

struct LoadedDefinitions {
    std::mutex mutex;
    LumfMetaDataDefinitionSetsPtr sets;
};

LoadedDefinitions& loaded()
{
    static LoadedDefinitions instance;
    return instance;
}

} // namespace

std::vector<std::filesystem::path> getDefinitionFolders()
{
    std::vector<std::filesystem::path> roots;
    roots.emplace_back(Basics::getDataPath("Data/Lumf").generic_string());
    // On some platforms both locations are the same folder; the search below drops such a
    // repetition so that no folder is read twice. The order, program data before user data, is
    // kept, and whether the folders exist is not tested here.
    for (const auto location :
        { QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Refused if Qt shows a name that is not UTF-8, never read as another.
        if (!folder.isEmpty())
            roots.push_back(Basics::toPath(folder));
    }
    std::vector<std::filesystem::path> folders;
    for (const auto& root : roots) {
        auto folder = root / "Definitions";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

void resetLoadedDefinitionsForTesting()
{
    std::lock_guard lock(loaded().mutex);
    loaded().sets.reset();
}

LumfMetaDataDefinitionSetsPtr LumfMetaDataDefinitions::getInstance()
{
    auto& state = loaded();
    std::lock_guard lock(state.mutex);
    if (!state.sets) {
        LumfMetaDataDefinitionsReader reader;
        // Stored before the errors are thrown: the call that reads reports them, while later calls
        // return the stored sets without an exception.
        state.sets = reader.readFolders(getDefinitionFolders());
        auto errors = reader.getErrors();
        if (!errors.empty())
            throw Basics::Exceptions::ExceptionList(std::move(errors));
    }
    return state.sets;
}

} // namespace Libraries::Materials::MetaData
