/*
 * Converts metadata property values from one type to another, logging a warning for many of the
 * conversions that may lose information. convertValue picks the target type from the value already
 * stored and calls the matching converter, each of which visits the source variant with one lambda
 * per supported type. Source types without a lambda of their own reach a generic one that throws.
 * Texts that cannot be parsed do not throw but give a default and a warning.
 */
#include <lumf/metadata/PropertyValueConversion.h>

#include <lumf/MaterialFileError.h>

#include <lumf/metadata/PropertyValueParsing.h>
#include <lumf/metadata/PropertyValueText.h>

#include "../node/IntTruncation.h"
#include "Overloaded.h"
#include "resource/LumfLog.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace lumf {

namespace {

// Marked noreturn so that the generic lambdas can declare a result type without returning a value.
[[noreturn]] void throwNotSupported()
{
    throw lumf::MaterialFileErrorOf<std::runtime_error>("type not supported for conversion");
}

void warn(const std::wstring& text, const std::wstring& displayName)
{
    // Adds the name and the closing bracket, so each text passed in has to end with an opening
    // one.
    LUMF_LOG(warning) << text << displayName << L")";
}

/// Reads a text by the decimal rule, warning when it is no number.
std::optional<float> decimalOrWarn(const std::wstring& text, const std::wstring& displayName)
{
    std::optional<float> value = parseDecimalText(text);
    if (!value)
        warn(
            L"Conversion of string '" + text + L"' to float failed: possible loss of information (",
            displayName);
    return value;
}

/// The first element of a vector as T (0 when empty), warning that the others
/// are dropped.
template <typename T, typename Element>
T firstOfArray(const std::vector<Element>& values, const std::wstring& displayName)
{
    // {7, 8} gives 7 with a warning, {7} gives 7 without one, and an empty vector gives 0 in
    // silence.
    if (values.size() >= 2)
        warn(L"Convert array to single value: loss of information (", displayName);
    if (values.empty())
        return T(0);
    // A plain cast of a float outside the range of int32 is undefined behaviour, so this pair of
    // types takes the same helper as the single float in toInt.
    if constexpr (std::is_same_v<T, std::int32_t> && std::is_same_v<Element, float>)
        return detail::truncateToInt(values.front());
    else
        return static_cast<T>(values.front());
}

// Copies at most three elements, so {1, 2, 3, 4} gives (1, 2, 3) with a warning. Exactly three
// elements pass without one.
template <typename Element>
ov::MatrixT<float, 3, 1> firstThree(
    const std::vector<Element>& values, const std::wstring& displayName)
{
    if (values.size() > 3)
        warn(L"Convert array with more than 3 elements to Vec3f: loss of information (",
            displayName);
    else if (values.size() < 3)
        warn(L"Convert array with less than 3 elements to Vec3f: missing values are set to 0 (",
            displayName);
    ov::MatrixT<float, 3, 1> result;
    for (std::size_t i = 0; i < 3 && i < values.size(); ++i)
        result[i] = static_cast<float>(values[i]);
    return result;
}

} // namespace

// Anything other than zero is true, so 0.25 gives true, and so does a NaN. For a vector the first
// element decides, and an empty one is false without a warning.
bool toBool(const LumfPropertyValue& source, const std::wstring& displayName)
{
    return std::visit(
        detail::Overloaded {
            [](bool v) { return v; },
            [&](std::int32_t v) {
                warn(L"Convert int to bool value: possible loss of information (", displayName);
                return v != 0;
            },
            [&](float v) {
                warn(L"Convert float to bool value: loss of information (", displayName);
                return v != 0.0f;
            },
            [&](const std::vector<std::int32_t>& v) {
                if (v.empty())
                    return false;
                warn(L"Convert int array to single bool value: loss of information (", displayName);
                return v.front() != 0;
            },
            [&](const std::vector<float>& v) {
                if (v.empty())
                    return false;
                warn(L"Convert float array to single bool value: loss of information (",
                    displayName);
                return v.front() != 0.0f;
            },
            [&](const std::wstring& v) {
                bool value = false;
                // The result is used only if parseBool succeeds. A text it cannot read gives false
                // and a warning.
                if (parseBool(v, value))
                    return value;
                warn(L"Conversion of string '" + v
                        + L"' to bool failed: possible loss of information (",
                    displayName);
                return false;
            },
            [](const auto&) -> bool { throwNotSupported(); },
        },
        source);
}

// Unreadable text gives 0 with a warning, which the caller cannot tell from a text that holds 0.
std::int32_t toInt(const LumfPropertyValue& source, const std::wstring& displayName)
{
    return std::visit(
        detail::Overloaded {
            [](bool v) { return std::int32_t(v ? 1 : 0); },
            [](std::int32_t v) { return v; },
            [&](float v) {
                warn(L"Convert float to int: possible loss of information (", displayName);
                return detail::truncateToInt(v);
            },
            [&](const std::vector<std::int32_t>& v) {
                return firstOfArray<std::int32_t>(v, displayName);
            },
            [&](const std::vector<float>& v) { return firstOfArray<std::int32_t>(v, displayName); },
            [&](const std::wstring& v) {
                if (const std::optional<std::int32_t> value = parseIntegerText(v))
                    return *value;
                warn(L"Conversion of string to int failed: possible loss of information (",
                    displayName);
                return std::int32_t(0);
            },
            [](const auto&) -> std::int32_t { throwNotSupported(); },
        },
        source);
}

// Integers convert without a warning, although a float holds whole numbers exactly only up to
// 2^24: 16777217 becomes 16777216.
float toFloat(const LumfPropertyValue& source, const std::wstring& displayName)
{
    return std::visit(
        detail::Overloaded {
            [](bool v) { return v ? 1.0f : 0.0f; },
            [](std::int32_t v) { return static_cast<float>(v); },
            [](float v) { return v; },
            [&](const std::vector<std::int32_t>& v) { return firstOfArray<float>(v, displayName); },
            [&](const std::vector<float>& v) { return firstOfArray<float>(v, displayName); },
            [&](const std::wstring& v) { return decimalOrWarn(v, displayName).value_or(0.0f); },
            [](const auto&) -> float { throwNotSupported(); },
        },
        source);
}

// A single number fills all three components, so 2 gives (2, 2, 2). A bool throws instead of
// passing as an int, because the generic lambda matches it exactly and so wins over the promotion.
// Texts throw as well.
ov::MatrixT<float, 3, 1> toVec3f(const LumfPropertyValue& source, const std::wstring& displayName)
{
    using Vec3f = ov::MatrixT<float, 3, 1>;
    return std::visit(
        detail::Overloaded {
            [](std::int32_t v) {
                return Vec3f { float(v), float(v), float(v) };
            },
            [](float v) {
                return Vec3f { v, v, v };
            },
            [&](const std::vector<std::int32_t>& v) { return firstThree(v, displayName); },
            [&](const std::vector<float>& v) { return firstThree(v, displayName); },
            [](const Vec3f& v) { return v; },
            [](const auto&) -> Vec3f { throwNotSupported(); },
        },
        source);
}

std::vector<float> toFloatVector(const LumfPropertyValue& source, const std::wstring& displayName)
{
    using Floats = std::vector<float>;
    return std::visit(
        detail::Overloaded {
            [](bool) -> Floats { throwNotSupported(); },
            [](std::int32_t v) { return Floats { float(v) }; },
            [](float v) { return Floats { v }; },
            [](const std::vector<std::int32_t>& v) { return Floats(v.begin(), v.end()); },
            [](const Floats& v) { return v; },
            [&](const std::wstring& v) {
                const std::optional<float> value = decimalOrWarn(v, displayName);
                // A text that is no number gives an empty vector, not one holding 0.
                return value ? Floats { *value } : Floats();
            },
            [&](const std::vector<std::wstring>& v) {
                Floats values;
                values.reserve(v.size());
                // Each unreadable text becomes 0 instead of being skipped, so the result keeps the
                // length of the source and each number its position.
                for (const std::wstring& text : v)
                    values.push_back(decimalOrWarn(text, displayName).value_or(0.0f));
                return values;
            },
            [](const ov::MatrixT<float, 3, 1>& v) {
                return Floats { v[0], v[1], v[2] };
            },
            [](const ov::MatrixT<std::int32_t, 2, 1>& v) {
                return Floats { float(v[0]), float(v[1]) };
            },
            [](const auto&) -> Floats { throwNotSupported(); },
        },
        source);
}

// The display name goes unused, as this conversion logs no warning.
std::wstring toWString(const LumfPropertyValue& source, const std::wstring&)
{
    std::wostringstream text;
    writeValueText(text, source);
    return text.str();
}

// Converts `source` to the type `target` holds at the time of the call, so the target keeps its
// type and only its value changes. The display name appears in warnings only.
void convertValue(
    LumfPropertyValue& target, const LumfPropertyValue& source, const std::wstring& displayName)
{
    namespace index = PropertyValueIndex;
    // Needed ahead of the switch: two valueless variants report the same index and would pass the
    // comparison in the default branch as if their types matched.
    if (target.valueless_by_exception() || source.valueless_by_exception())
        throw std::bad_variant_access();
    // Each conversion finishes before the target is touched, so a throwing
    // one leaves it as it was.
    switch (target.index()) {
    case index::boolean:
        target = toBool(source, displayName);
        return;
    case index::integer:
        target = toInt(source, displayName);
        return;
    case index::decimal:
        target = toFloat(source, displayName);
        return;
    case index::floatVector:
        target = toFloatVector(source, displayName);
        return;
    case index::vec3f:
        target = toVec3f(source, displayName);
        return;
    case index::text:
        target = toWString(source, displayName);
        return;
    default:
        // Types without a case above, such as a vector of integers, accept only a source of the
        // same type. A float vector assigned to an integer vector therefore throws.
        if (source.index() != target.index())
            throwNotSupported();
        target = source;
        return;
    }
}

} // namespace lumf
