#pragma once

#include <ViewerLibrary/Control/Controllers/EmitterMaterialMaker.h>
#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/Controller.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Libraries::ViewerLibrary::Control::Environments {
struct EnvironmentObjectEntry;
}

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Builds the light-booth objects of "Data/Glowbox/Booth/BoothConfig.xml"
/// under the data root: one double-sided-as-configured mesh per entry,
/// named after its file, placed at minus the booth origin, with an
/// emissive material of its picture, announced together on
/// `environmentObjectsLoaded`. Reports kind 3 (started and finished, empty
/// paths). The first failure ends the job without a result: the reader's
/// errors, the mesh reader's "Cannot read ...", FilesystemException 5 for a
/// picture that cannot be read.
class LoadEnvironmentObjectsController final : public Libraries::Control::Base::Controller {
public:
    using LoadedSignal = decltype(ScenesControlSignals::environmentObjectsLoaded);
    using StatusSignal = decltype(ScenesControlSignals::loadStatusChanged);

    /// `path` is kept but not read: the configuration file is fixed.
    LoadEnvironmentObjectsController(const std::wstring& path, std::shared_ptr<LoadedSignal> loaded,
        std::shared_ptr<StatusSignal> status,
        EmitterMaterialMaker materialMaker = diffuseEmitterMaterialMaker());
    ~LoadEnvironmentObjectsController() override;

    /// The fixed configuration file under the data root.
    static std::filesystem::path configurationPath();

protected:
    void execute() override;

private:
    Environments::EnvironmentObjectDescriptorListPtr createEnvironmentObjects() const;
    std::shared_ptr<Environments::EnvironmentObjectDescriptor> createObjectDescriptor(
        const Environments::EnvironmentObjectEntry& entry) const;
    std::shared_ptr<Libraries::Materials::Descriptor::SingleMaterialDescriptor>
    createMaterialDescriptor(const Environments::EnvironmentObjectEntry& entry) const;
    void report(int state);

    std::wstring m_path;
    std::shared_ptr<LoadedSignal> m_loaded;
    std::shared_ptr<StatusSignal> m_status;
    EmitterMaterialMaker m_materialMaker;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
