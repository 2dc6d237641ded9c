#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <optional>

namespace Libraries::Materials::PropertyTree {

/// A metadata value of the property tree: empty, or one value of the
/// metadata document's variant (which itself is never empty). Copies keep
/// the held alternative.
class LumfPropertyValue : public std::optional<lumf::LumfPropertyValue> {
public:
    using std::optional<lumf::LumfPropertyValue>::optional;
    using std::optional<lumf::LumfPropertyValue>::operator=;

    LumfPropertyValue() = default;
    LumfPropertyValue(const std::optional<lumf::LumfPropertyValue>& value)
        : std::optional<lumf::LumfPropertyValue>(value)
    {
    }

    /// Whether the two values differ: emptiness, then the alternative, then
    /// the contents decide. Floats compare with ==, so a NaN always differs;
    /// shaped arrays compare element counts and elements, not their shapes.
    static bool differs(const LumfPropertyValue& a, const LumfPropertyValue& b);
};

} // namespace Libraries::Materials::PropertyTree
