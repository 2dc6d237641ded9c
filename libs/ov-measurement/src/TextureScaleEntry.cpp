/*
 * Presents one named texture scale as an option whose range runs from zero to the largest float.
 * The version only decides the group: version "3" lands in "Texture Scales v3".
 */
#include <ov/measurement/TextureScaleEntry.h>

#include <limits>

namespace ov::measurement {

TextureScaleEntry::TextureScaleEntry(
    const std::wstring& version, const std::wstring& name, float scale)
    : ValueRangeOption(0.0f, std::numeric_limits<float>::max())
    , m_version(version)
    , m_name(name)
{
    // A material file's scale is kept as written, so that a copy keeps it too.
    setUncheckedRangeValue(scale);
}

const std::wstring& TextureScaleEntry::getGroupNamePrefix()
{
    static const std::wstring prefix = L"Texture Scales v";
    return prefix;
}

LocalizableString TextureScaleEntry::getName() const
{
    return LocalizableString(m_name);
}

LocalizableString TextureScaleEntry::getGroup() const
{
    return LocalizableString(getGroupNamePrefix() + m_version);
}

LocalizableString TextureScaleEntry::getUnit() const
{
    return LocalizableString();
}

// Builds the copy from version, name and current scale, so it passes through the constructor's
// unchecked assignment again.
ov::options::OptionPtr TextureScaleEntry::clone() const
{
    return ov::make_not_null_shared<TextureScaleEntry>(m_version, m_name, getRangeValue().value());
}

} // namespace ov::measurement
