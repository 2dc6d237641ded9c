/*
 * Puts environment names on ListControl's request and signal handling, with a new
 * LoadEnvironmentsController doing the work of each load.
 */
#pragma once

#include <Viewer/Control/Environments/LoadEnvironmentsController.h>
#include <Viewer/Control/ListControl.h>

namespace Vistrel::Viewer::Control::Environments {

/// Lists the environments folder on "EnvironmentControlThread".
class EnvironmentsControl final : public ListControl<LoadEnvironmentsController> {
public:
    // An empty factory makes the base fall back to startWallClock for each request.
    explicit EnvironmentsControl(ClockFactory clockFactory = {})
        : ListControl("EnvironmentControlThread", std::move(clockFactory))
    {
    }

    void loadEnvironments(const std::filesystem::path& path) { load(path); }
    auto& environmentsLoaded() noexcept { return listLoaded(); }
};

} // namespace Vistrel::Viewer::Control::Environments
