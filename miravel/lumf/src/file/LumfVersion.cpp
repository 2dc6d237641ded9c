#include <lumf/LumfVersion.h>

namespace lumf {

std::wstring LumfVersion::toString(bool longForm) const
{
    // std::to_wstring never groups digits, whatever the global locale says.
    std::wstring text = std::to_wstring(major) + L'.' + std::to_wstring(minor);
    if (longForm)
        text += L'.' + std::to_wstring(revision);
    return text;
}

LumfVersion getCurrentVersion() noexcept
{
    return { 1, 9, 0 };
}

} // namespace lumf
