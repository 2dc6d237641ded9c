#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>
#include <Viewer/Control/Data/LoadStatus.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace Vistrel::Viewer::Control {

/// The three signals of a list control, shared with the listing
/// controllers it queues, so a controller its thread gave up on still
/// emits into live signals (without listeners by then).
template <class Descriptor> struct ListingSignals {
    using DescriptorPtr = std::shared_ptr<Descriptor>;
    using List = std::vector<DescriptorPtr>;
    using ListPtr = std::shared_ptr<List>;

    /// A batch: the first of a request with `continued` false.
    boost::signals2::signal<void(ListPtr, bool continued)> listLoaded;
    boost::signals2::signal<void(Data::LoadStatusPtr)> loadStatusChanged;
    boost::signals2::signal<void(Libraries::Control::Messages::ErrorMessagePtr)> errorOccurred;

    void disconnectAll()
    {
        listLoaded.disconnect_all_slots();
        loadStatusChanged.disconnect_all_slots();
        errorOccurred.disconnect_all_slots();
    }
};

} // namespace Vistrel::Viewer::Control
