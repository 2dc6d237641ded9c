#pragma once

#include <ov/measurement/Export.h>
#include <ov/options/ValueRangeOption.h>

#include <string>

namespace ov::measurement {

/// One named texture scale factor of a material file, in a group per
/// version: identified as "Texture Scales v<version>/<name>". Group and name
/// come from the file and are not translated; the factor lies in
/// [0, largest float].
class OV_MEASUREMENT_EXPORT TextureScaleEntry final : public ov::options::ValueRangeOption<float> {
public:
    /// Stores the scale as given: one outside the range is held (the value
    /// text and a clone keep it) but is no valid value.
    TextureScaleEntry(const std::wstring& version, const std::wstring& name, float scale);

    std::wstring getVersion() const { return m_version; }
    /// "Texture Scales v", the text every group name begins with.
    static const std::wstring& getGroupNamePrefix();

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    /// None: the display text is the number alone.
    LocalizableString getUnit() const override;
    /// Throws std::bad_optional_access for an entry without a value.
    ov::options::OptionPtr clone() const override;

private:
    std::wstring m_version;
    std::wstring m_name;
};

} // namespace ov::measurement
