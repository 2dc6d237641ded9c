/*
 * Turns the count returned by the zeroing templates into one warning line.
 */
#include "NonFiniteValues.h"

#include "GlobalLog.h"

#include <ov/base/StringConversion.h>

namespace MIRAVEL::mview::detail {

void logNonFiniteTexels(
    const std::string& texture, const std::wstring& material, std::uint64_t count)
{
    if (count == 0)
        return;
    // The texture name arrives as UTF-8 and is decoded, while the material name is already wide
    // and is appended as it is.
    std::wstring where = L"Texture " + ov::utf8_to_wstring(texture);
    if (!material.empty())
        where += L" of material " + material;
    log(::base::logging::Severity::warning,
        where + L": " + std::to_wstring(count)
            + L" non-finite texel values (NaN or infinite) counted as 0");
}

} // namespace MIRAVEL::mview::detail
