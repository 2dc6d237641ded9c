/*
 * Reads the integers at the start of labels such as "[3]" and "(2,5)". Each function moves one
 * LabelScanner from left to right, where a successful step consumes its text and the first failed
 * step ends the scan with no value. Nothing after the last integer is looked at, so "[3" reads the
 * same as "[3]".
 */
#include "OperatorLabels.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>

namespace lumf::detail {

namespace {

/// Reads a label from left to right, as a scanf format does.
class LabelScanner {
public:
    // Only a view is kept, so the label must outlive the scanner.
    explicit LabelScanner(std::string_view text)
        : m_rest(text)
    {
    }

    bool literal(char expected)
    {
        if (m_rest.empty() || m_rest.front() != expected)
            return false;
        m_rest.remove_prefix(1);
        return true;
    }

    std::optional<int> integer()
    {
        // Blanks are skipped before a number but not before a literal: "(1, 2)" is read, "(1 ,2)"
        // is not.
        while (!m_rest.empty() && std::isspace(static_cast<unsigned char>(m_rest.front())))
            m_rest.remove_prefix(1);
        bool negative = false;
        if (!m_rest.empty() && (m_rest.front() == '+' || m_rest.front() == '-')) {
            negative = m_rest.front() == '-';
            m_rest.remove_prefix(1);
        }
        // Parsed without its sign, so that "+5" reads as scanf reads it; the
        // magnitude of INT_MIN fits the wider type.
        if (m_rest.empty() || !std::isdigit(static_cast<unsigned char>(m_rest.front())))
            return std::nullopt;
        // The digit test above also refuses "--5", whose second minus from_chars would accept by
        // itself.
        long long magnitude = 0;
        const auto [end, error]
            = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), magnitude);
        if (error != std::errc() || end == m_rest.data())
            return std::nullopt;
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        const long long value = negative ? -magnitude : magnitude;
        // "-2147483648" passes as INT_MIN, while "2147483648" is one above INT_MAX and gives no
        // value.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }

private:
    std::string_view m_rest;
};

} // namespace

std::optional<int> scanIndexLabel(const std::string& label)
{
    LabelScanner scanner(label);
    if (!scanner.literal('['))
        return std::nullopt;
    return scanner.integer();
}

std::optional<std::pair<int, int>> scanChannelChunkLabel(const std::string& label)
{
    LabelScanner scanner(label);
    if (!scanner.literal('('))
        return std::nullopt;
    const std::optional<int> channel = scanner.integer();
    if (!channel || !scanner.literal(','))
        return std::nullopt;
    const std::optional<int> chunk = scanner.integer();
    if (!chunk)
        return std::nullopt;
    return std::pair { *channel, *chunk };
}

} // namespace lumf::detail
