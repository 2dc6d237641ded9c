/*
 * Writes a property value as plain text. writeValueText formats into a private stream and hands
 * the finished string to the caller's stream. In between, writeText chooses the layout by the type
 * held, with writeBracketed and writeRows serving lists and arrays, while matrices and integer
 * pairs have layouts of their own.
 */
#include <lumf/metadata/PropertyValueText.h>

#include "Overloaded.h"

#include <locale>
#include <sstream>

namespace lumf {

namespace {

/// "[a b c]" for a non-empty range, nothing for an empty one.
template <typename Iterator> void writeBracketed(std::wostream& out, Iterator first, Iterator last)
{
    if (first == last)
        return;
    out << L'[';
    for (Iterator it = first; it != last; ++it) {
        if (it != first)
            out << L' ';
        out << *it;
    }
    out << L']';
}

/// The rows one after another, each in brackets; rows without columns give
/// nothing.
template <typename Rows> void writeRows(std::wostream& out, const Rows& rows)
{
    for (const auto& row : rows)
        writeBracketed(out, row.begin(), row.end());
}

// std::visit needs a handler for each type the variant can hold, so a new alternative calls for a
// new lambda here. Strings go out as they are, without quotes or escapes.
void writeText(std::wostream& out, const LumfPropertyValue& value)
{
    std::visit(
        detail::Overloaded {
            [&](bool v) { out << (v ? L'1' : L'0'); },
            [&](std::int32_t v) { out << v; },
            [&](float v) { out << v; },
            [&](const std::vector<std::int32_t>& v) { writeBracketed(out, v.begin(), v.end()); },
            [&](const std::vector<float>& v) { writeBracketed(out, v.begin(), v.end()); },
            [&](const FloatArray2D& v) { writeRows(out, v); },
            [&](const FloatArray3D& v) {
                // Without slices the outer brackets are left out too. Otherwise two slices of one
                // row each give "[[1 2] [3 4]]": a space parts the slices, while rows inside a
                // slice follow each other directly.
                if (v.shape()[0] == 0)
                    return;
                out << L'[';
                for (std::size_t slice = 0; slice < v.shape()[0]; ++slice) {
                    if (slice)
                        out << L' ';
                    writeRows(out, v[slice]);
                }
                out << L']';
            },
            [&](const ShapedFloatArray& v) { writeBracketed(out, v.data(), v.data() + v.size()); },
            [&](const std::wstring& v) { out << v; },
            [&](const std::vector<std::wstring>& v) { writeBracketed(out, v.begin(), v.end()); },
            [&](const ov::MatrixT<float, 3, 3>& v) {
                for (std::size_t row = 0; row < 3; ++row) {
                    if (row)
                        out << L'\n';
                    out << v(row, 0) << L' ' << v(row, 1) << L' ' << v(row, 2);
                }
            },
            [&](const ov::MatrixT<float, 3, 1>& v) { out << v[0] << L' ' << v[1] << L' ' << v[2]; },
            [&](const ov::MatrixT<std::int32_t, 2, 1>& v) {
                out << L'(' << v[0] << L", " << v[1] << L')';
            },
        },
        value);
}

} // namespace

std::wostream& writeValueText(std::wostream& out, const LumfPropertyValue& value)
{
    // Formatted apart so that the caller's locale and flags change nothing.
    std::wostringstream text;
    // The fresh stream also brings the default precision of six significant digits, so the float
    // 1234567 is written as 1.23457e+06.
    text.imbue(std::locale::classic());
    writeText(text, value);
    return out << text.str();
}

} // namespace lumf
