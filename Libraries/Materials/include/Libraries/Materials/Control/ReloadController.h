#pragma once

#include <Libraries/Control/Base/Controller.h>
#include <Libraries/Materials/Control/NavigationTypes.h>

#include <boost/timer/timer.hpp>

#include <memory>

namespace Libraries::Materials::Control {

/// Re-reads listed descriptors whose files changed: for each input, in
/// order, a new descriptor of the file's present content or null where that
/// fails (a catalog left with one material comes back as that material, and
/// so on). Results go out in batches at least `batchMilliseconds` apart,
/// each with the slice of inputs it answers and the requester that asked.
/// Nothing is reported to the user. Runs on the monitoring control's thread.
class ReloadController final : public Libraries::Control::Base::Controller {
public:
    ReloadController(const void* requester, Descriptor::MaterialDescriptorListPtr materials,
        bool allowCatalog, std::shared_ptr<ReloadSignals> signalsOfControl,
        double batchMilliseconds = defaultBatchMilliseconds);
    ~ReloadController() override;

protected:
    void execute() override;

private:
    Descriptor::MaterialDescriptorPtr reload(const Descriptor::MaterialDescriptor& material) const;
    Descriptor::MaterialDescriptorPtr reloadMaterial(
        const Descriptor::MaterialDescriptor& material) const;
    Descriptor::MaterialDescriptorPtr reloadMultiLayered(
        const Descriptor::MaterialDescriptor& material) const;
    Descriptor::MaterialDescriptorPtr reloadCatalog(
        const Descriptor::MaterialDescriptor& material) const;
    Descriptor::MaterialDescriptorPtr reloadFolder(
        const Descriptor::MaterialDescriptor& material) const;
    void addToBatch(const Descriptor::MaterialDescriptorPtr& descriptor, std::size_t index);
    void flush();
    void reportProgress(const Descriptor::MaterialDescriptor& material, std::size_t index);

    const void* m_requester;
    Descriptor::MaterialDescriptorListPtr m_materials;
    bool m_allowCatalog;
    std::shared_ptr<ReloadSignals> m_signals;
    Descriptor::MaterialDescriptorListPtr m_pendingMaterials;
    std::size_t m_batchStart = 0;
    boost::timer::cpu_timer m_timer;
    double m_batchMilliseconds;
};

} // namespace Libraries::Materials::Control
