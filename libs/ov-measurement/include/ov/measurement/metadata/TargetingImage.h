#pragma once

#include <ov/image/Image.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/options/Option.h>

#include <cstdint>

namespace ov::measurement::metadata {

/// The targeting image of a measurement: an 8-bit picture of the measured
/// patch and the patch's physical size in millimetres, identified as
/// "Targeting/Targeting Image".
///
/// Its name/value text carries the whole image: the data prefix
/// "data:application/octet-stream;base64," and the base64 text of a record
/// of width, height, depth and channel count (u64 each), physical width and
/// height (f32 each) and the pixel bytes in storage order, all little-endian
/// and without padding.
class OV_MEASUREMENT_EXPORT TargetingImage final : public ov::options::Option {
public:
    /// Takes over the image's pixels.
    TargetingImage(ov::Image<std::uint8_t> image, const ov::SizeT<float>& physicalSizeMM);

    /// Replaces image and size as the constructor sets them.
    void setImage(ov::Image<std::uint8_t> image, const ov::SizeT<float>& physicalSizeMM);
    const ov::Image<std::uint8_t>& getImage() const { return m_image; }
    const ov::SizeT<float>& getPhysicalSize() const { return m_physicalSizeMM; }
    /// No pixels, all dimensions 0, size 0 x 0.
    void clear();

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    /// "<w> × <h> pixel image of <w> × <h> millimeter patch".
    LocalizableString getValue() const override;
    ov::options::OptionNameValue getNameValue() const override;
    /// The image has pixels.
    bool hasValidValue() const override;
    /// Sizes within 5e-5 mm, equal dimensions, identical pixel bytes.
    bool isSameValue(const Option& other) const override;

    /// Refuses (false, nothing changed) a text without the data prefix, bad
    /// base64, and a record whose length is not 40 bytes plus the pixel
    /// count of its dimensions (dimensions whose product does not fit 64
    /// bits included).
    bool tryAssign(const ov::options::OptionNameValue& nameValue) override;
    /// Takes a copy of the value of another targeting image that has one.
    bool tryAssign(const Option& other) override;
    /// A deep copy.
    ov::options::OptionPtr clone() const override;

private:
    ov::Image<std::uint8_t> m_image;
    ov::SizeT<float> m_physicalSizeMM;
};

} // namespace ov::measurement::metadata
