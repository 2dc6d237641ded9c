#pragma once

#include <Viewer/Control/ListControl.h>
#include <Viewer/Control/Materials/LoadMaterialsController.h>

namespace Vistrel::Viewer::Control::Materials {

/// Lists material folders (or the materials of one file) on
/// "MaterialsControlThread".
class MaterialsControl final : public ListControl<LoadMaterialsController> {
public:
    explicit MaterialsControl(ClockFactory clockFactory = {})
        : ListControl("MaterialsControlThread", std::move(clockFactory))
    {
    }

    void loadMaterials(const std::filesystem::path& path) { load(path); }
    auto& materialsLoaded() noexcept { return listLoaded(); }
};

} // namespace Vistrel::Viewer::Control::Materials
