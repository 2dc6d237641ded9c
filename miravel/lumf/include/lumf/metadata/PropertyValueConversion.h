#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumf {

// Conversions between the alternatives of a metadata value. Losses of
// information are logged as warnings on the "Lumf" channel; each warning
// ends with the display name given and ")". A source alternative that a
// conversion does not take throws std::runtime_error "type not supported for
// conversion"; a value without an alternative std::bad_variant_access.
// Texts are read by the number rules of PropertyValueParsing.h; a text that
// does not parse gives 0, false or nothing, with a warning. No shared state.

/// Converts `source` into the alternative `target` holds and stores it
/// there. The target is unchanged when the conversion throws.
void convertValue(
    LumfPropertyValue& target, const LumfPropertyValue& source, const std::wstring& displayName);

/// From bool, int, float, int or float vectors (first element) and text.
bool toBool(const LumfPropertyValue& source, const std::wstring& displayName);
/// The same sources. Floats truncate toward zero; outside the int range
/// they clamp to its ends and NaN gives 0.
std::int32_t toInt(const LumfPropertyValue& source, const std::wstring& displayName);
/// The same sources.
float toFloat(const LumfPropertyValue& source, const std::wstring& displayName);
/// From int, float (the value three times), int or float vectors (the first
/// three elements, missing ones 0) and Vec3f.
ov::MatrixT<float, 3, 1> toVec3f(const LumfPropertyValue& source, const std::wstring& displayName);
/// From int, float, int or float vectors, text, text lists, Vec3f and the
/// 2-int vector.
std::vector<float> toFloatVector(const LumfPropertyValue& source, const std::wstring& displayName);
/// The text form (PropertyValueText.h) of any alternative; never warns.
std::wstring toWString(const LumfPropertyValue& source, const std::wstring& displayName);

} // namespace lumf
