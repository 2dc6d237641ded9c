/*
 * Copies a transmittance sample through its copy constructor, keeping the concrete type.
 */
#include <ov/measurement/TransmittanceSample.h>

namespace ov::measurement {

ov::not_null<std::shared_ptr<Sample>> TransmittanceSample::clone() const
{
    return ov::make_not_null_shared<TransmittanceSample>(*this);
}

} // namespace ov::measurement
