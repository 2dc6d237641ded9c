#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/Sample.h>

namespace ov::measurement {

/// A colour sample of a transmitting material; its preview is its value.
class OV_MEASUREMENT_EXPORT TransmittanceSample final : public Sample {
public:
    using Sample::Sample;

    ov::not_null<std::shared_ptr<Sample>> clone() const override;
};

} // namespace ov::measurement
