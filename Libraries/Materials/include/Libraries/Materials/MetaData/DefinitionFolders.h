#pragma once

#include <filesystem>
#include <vector>

namespace Libraries::Materials::MetaData {

/// The folders searched for definition files, each ending in
/// "Definitions": the data path "Data/Lumf", then the writable application
/// data and local application data locations when the platform gives them.
/// A folder equal to an earlier one is left out (on Linux the two
/// locations are one folder).
std::vector<std::filesystem::path> getDefinitionFolders();

/// For tests only: forgets the loaded definitions, so the next getInstance
/// loads again. Not to be called while another thread may load.
void resetLoadedDefinitionsForTesting();

} // namespace Libraries::Materials::MetaData
