/*
 * Tells how many channels a colour specification describes by visiting its variant: a wavelength
 * vector gives its length, so five wavelengths mean 5, a 3x3 matrix gives 3 and a spectrum 1.
 */
#include <ov/measurement/ColorSpecification.h>

#include <ov/color/EigenTypes.h>

namespace ov::measurement {

std::size_t getNumberOfChannels(const ColorSpecification& specification)
{
    struct ChannelCount {
        std::size_t operator()(const ov::VectorXf& wavelengths) const
        {
            return static_cast<std::size_t>(wavelengths.size());
        }
        std::size_t operator()(const ov::MatrixT<float, 3, 3>&) const { return 3; }
        std::size_t operator()(const ov::Spectrum&) const { return 1; }
    };
    // std::visit throws std::bad_variant_access for a valueless variant.
    return std::visit(ChannelCount {}, specification);
}

} // namespace ov::measurement
