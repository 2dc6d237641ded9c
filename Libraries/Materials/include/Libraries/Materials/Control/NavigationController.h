#pragma once

#include <Libraries/Control/Base/Controller.h>
#include <Libraries/Materials/Control/NavigationTypes.h>

#include <boost/timer/timer.hpp>

#include <exception>
#include <memory>

namespace Libraries::Materials::Control {

/// Fills the lower level of the two-level browser: lists the materials of a
/// container file (request type 0) or the one material added to it (type 1)
/// as descriptors, delivered in batches at least `batchMilliseconds` of wall
/// time apart and the rest at the end; progress before each material, one
/// error message per failure (none for a silent request). Runs on the
/// navigation control's thread and emits there.
class NavigationController final : public Libraries::Control::Base::Controller {
public:
    NavigationController(NavigationRequestPtr request,
        std::shared_ptr<NavigationSignals> signalsOfControl,
        double batchMilliseconds = defaultBatchMilliseconds);
    ~NavigationController() override;

protected:
    void execute() override;

private:
    void openContainer();
    void addMaterial();
    void addToBatch(const Descriptor::MaterialDescriptorPtr& descriptor);
    void deliver();
    void reportProgress(int index, int count);
    void reportError(std::exception_ptr error);

    NavigationRequestPtr m_request;
    std::shared_ptr<NavigationSignals> m_signals;
    Descriptor::MaterialDescriptorListPtr m_pendingMaterials;
    boost::timer::cpu_timer m_timer;
    double m_batchMilliseconds;
    bool m_continued = false;
};

} // namespace Libraries::Materials::Control
