#pragma once

#include <ov/measurement/Sample.h>

namespace ov::measurement {

/// A colour sample of a transmitting material; its preview is its value.
class TransmittanceSample final : public Sample {
public:
    using Sample::Sample;

    ov::not_null<std::shared_ptr<Sample>> clone() const override;
};

} // namespace ov::measurement
