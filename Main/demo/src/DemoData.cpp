/*
 * Builds the demo data tree under one root, creating the folders before the writers that put files
 * into them.
 */
#include "Demo/DemoData.h"

namespace Vistrel::Demo {

void writeDataRoot(const std::filesystem::path& root)
{
    for (const char* folder : { "Data/Materials", "Data/Lumf/Definitions", "Data/Objects",
             "Data/Environments", "Data/Scenes", "Licenses" })
        std::filesystem::create_directories(root / folder);
    writeMaterial(root / materialFile);
    writeDefinitions(root / definitionsFile);
    writeSphere(root / sphereFile);
    writeRoundedBox(root / roundedBoxFile);
    writeSky(root / skyFile);
    writeSky(root / defaultEnvironmentFile);
    // Reads the sphere back from disk, so writeSphere must have run first.
    writeScene(root / defaultSceneFile, root / sphereFile);
    writeLicenses(root / licensesFile);
}

} // namespace Vistrel::Demo
