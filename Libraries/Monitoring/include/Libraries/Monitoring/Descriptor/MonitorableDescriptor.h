#pragma once

#include <memory>

namespace Libraries::Monitoring::Descriptor {

class MonitorableDescriptor;
using MonitorableDescriptorPtr = std::shared_ptr<MonitorableDescriptor>;

/// The common base of the descriptors the monitor passes on (material and
/// scene descriptors): no data, only a polymorphic copy. The copy is named
/// `cloneMonitorable` because the derived families keep their own `clone`
/// returning their own pointer type, which a shared pointer cannot express
/// as a covariant override.
class MonitorableDescriptor {
public:
    virtual ~MonitorableDescriptor();
    /// A new shared copy of the same class.
    virtual MonitorableDescriptorPtr cloneMonitorable() const = 0;

protected:
    MonitorableDescriptor() = default;
    MonitorableDescriptor(const MonitorableDescriptor&) = default;
    MonitorableDescriptor& operator=(const MonitorableDescriptor&) = default;
};

} // namespace Libraries::Monitoring::Descriptor
