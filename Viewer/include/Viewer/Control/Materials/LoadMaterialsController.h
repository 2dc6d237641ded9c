#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Viewer/Control/ListingController.h>

namespace Libraries::Materials::Files {
class LumfMaterialHandler;
}

namespace Vistrel::Viewer::Control::Materials {

/// Lists a folder's material files (".lumf" in any case) and sub-folders
/// (not hidden ones, not their contents) as material descriptors, or the
/// materials of one material file. A file in a folder gives one entry: its
/// material, its multi-layered material, or a catalog of its materials; a
/// file asked for directly gives one entry per material. A file that does
/// not open or read gives an unsupported entry without a message; a
/// descriptor that cannot be made gives a message and no entry.
class LoadMaterialsController final
    : public ListingController<Libraries::Materials::Descriptor::MaterialDescriptor> {
public:
    LoadMaterialsController(std::filesystem::path path, std::shared_ptr<Signals> signalsOfControl,
        std::shared_ptr<BatchClock> clock);
    ~LoadMaterialsController() override;

private:
    using Handler = Libraries::Materials::Files::LumfMaterialHandler;

    void listPath(const std::filesystem::file_status& status) override;
    void listFile(const std::filesystem::path& file) override;
    void listOtherEntry(
        const std::filesystem::path& entry, const std::filesystem::file_status& status) override;

    void loadMaterialFile(const std::filesystem::path& file, bool expandCatalog);
    void addSelectedMaterial(Handler& handler);
    void addMultiLayeredMaterial(Handler& handler);
    void addCatalog(Handler& handler);
    void addUnsupportedMaterial(const std::filesystem::path& file);
    void addFolder(const std::filesystem::path& folder);
    /// Adds what `make` returns; its exception becomes an error message.
    template <class Make> void addMade(Make&& make);
};

} // namespace Vistrel::Viewer::Control::Materials
