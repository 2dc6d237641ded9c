/*
 * Ties ListControl's queueing, cancelling and signals to LoadObjectsController, one controller per
 * request.
 */
#pragma once

#include <Viewer/Control/ListControl.h>
#include <Viewer/Control/Objects/LoadObjectsController.h>

namespace Vistrel::Viewer::Control::Objects {

/// Lists the objects folder on "ObjectsControlThread".
class ObjectsControl final : public ListControl<LoadObjectsController> {
public:
    explicit ObjectsControl(ClockFactory clockFactory = {})
        : ListControl("ObjectsControlThread", std::move(clockFactory))
    {
    }

    void loadObjects(const std::filesystem::path& path) { load(path); }
    // Slots run on the control thread, and a batch emitted before connecting is lost.
    auto& objectsLoaded() noexcept { return listLoaded(); }
};

} // namespace Vistrel::Viewer::Control::Objects
