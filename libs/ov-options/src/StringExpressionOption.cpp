#include <ov/options/OptionError.h>
#include <ov/options/StringExpressionOption.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace ov::options {

StringExpressionOption::StringExpressionOption()
    : StringOption(false)
{
}

void StringExpressionOption::setVariableDelimiter(
    const std::wstring& opening, const std::wstring& closing)
{
    if (opening.empty() || closing.empty())
        throw std::invalid_argument("variable delimiters must not be empty");
    m_opening = opening;
    m_closing = closing;
}

void StringExpressionOption::setVariableDelimiter(const std::wstring& delimiter)
{
    setVariableDelimiter(delimiter, delimiter);
}

std::pair<std::wstring, std::wstring> StringExpressionOption::getVariableDelimiter() const
{
    return { m_opening, m_closing };
}

std::optional<StringExpressionOption::FoundVariable> StringExpressionOption::findVariable(
    const std::wstring& text, std::size_t from) const
{
    const std::size_t opening = text.find(m_opening, from);
    if (opening == std::wstring::npos)
        return std::nullopt;
    const std::size_t nameStart = opening + m_opening.size();
    const std::size_t closing = text.find(m_closing, nameStart);
    if (closing == std::wstring::npos)
        return std::nullopt;
    return FoundVariable { text.substr(nameStart, closing - nameStart),
        closing + m_closing.size() };
}

bool StringExpressionOption::containsVariables(const std::wstring& text) const
{
    return findVariable(text, 0).has_value();
}

std::vector<std::wstring> StringExpressionOption::getUsedVariables(const std::wstring& text) const
{
    std::vector<std::wstring> names;
    std::unordered_set<std::wstring> seen;
    std::size_t from = 0;
    while (auto found = findVariable(text, from)) {
        from = found->next;
        if (seen.insert(found->name).second)
            names.push_back(std::move(found->name));
    }
    return names;
}

std::vector<std::wstring> StringExpressionOption::getUsedVariables() const
{
    return getUsedVariables(getStringValue());
}

std::wstring StringExpressionOption::getStringAsVariable(const std::wstring& name) const
{
    return m_opening + name + m_closing;
}

namespace {

/// Appends `count` characters of `source` from `position`, refusing a result longer than
/// StringExpressionOption::maxEvaluatedLength before it is allocated.
void appendBounded(
    std::wstring& result, const std::wstring& source, std::size_t position, std::size_t count)
{
    count = std::min(count, source.size() - position);
    if (count > StringExpressionOption::maxEvaluatedLength - result.size())
        throw OptionErrorOf<std::length_error>("evaluated expression longer than "
            + std::to_string(StringExpressionOption::maxEvaluatedLength) + " characters");
    result.append(source, position, count);
}

} // namespace

// One variable after another replaces its occurrences in the whole current
// result, values inserted for earlier variables included. Each variable is one
// pass that copies the result into a new text, so a step costs the length of
// the result, not that times the number of occurrences. Values that name later
// variables several times double the result with every variable: the length
// is bounded, so such a text is refused instead of asking for gigabytes.
std::wstring StringExpressionOption::evaluateWithVariableValues(
    const std::wstring& text, const VariableValues& values) const
{
    static const std::wstring noValue;
    std::wstring result = text;
    std::wstring replaced;
    for (const std::wstring& name : getUsedVariables(text)) {
        const auto entry = values.find(name);
        const std::wstring& value = entry != values.end() ? entry->second : noValue;
        const std::wstring variable = getStringAsVariable(name);
        std::size_t found = result.find(variable);
        if (found == std::wstring::npos)
            continue;
        replaced.clear();
        std::size_t copied = 0;
        for (; found != std::wstring::npos; found = result.find(variable, copied)) {
            appendBounded(replaced, result, copied, found - copied);
            appendBounded(replaced, value, 0, value.size());
            copied = found + variable.size();
        }
        appendBounded(replaced, result, copied, result.size() - copied);
        result.swap(replaced);
    }
    return result;
}

std::wstring StringExpressionOption::evaluateWithVariableValues(const VariableValues& values) const
{
    return evaluateWithVariableValues(getStringValue(), values);
}

bool StringExpressionOption::tryAssign(const Option& other)
{
    const auto* otherExpression = dynamic_cast<const StringExpressionOption*>(&other);
    if (!otherExpression || !isSameOption(other) || !other.hasValidValue())
        return false;
    setValue(otherExpression->getStringValue());
    m_opening = otherExpression->m_opening;
    m_closing = otherExpression->m_closing;
    return true;
}

} // namespace ov::options
