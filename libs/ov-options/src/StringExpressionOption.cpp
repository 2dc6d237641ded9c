#include <ov/options/StringExpressionOption.h>

#include <algorithm>
#include <stdexcept>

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
    std::size_t from = 0;
    while (const auto found = findVariable(text, from)) {
        if (std::find(names.begin(), names.end(), found->name) == names.end())
            names.push_back(found->name);
        from = found->next;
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

std::wstring StringExpressionOption::evaluateWithVariableValues(
    const std::wstring& text, const VariableValues& values) const
{
    std::wstring result = text;
    for (const std::wstring& name : getUsedVariables(text)) {
        const auto entry = values.find(name);
        const std::wstring value = entry != values.end() ? entry->second : std::wstring();
        const std::wstring variable = getStringAsVariable(name);
        for (std::size_t pos = result.find(variable); pos != std::wstring::npos;
             pos = result.find(variable, pos + value.size()))
            result.replace(pos, variable.size(), value);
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
