#pragma once

#include <ov/options/Export.h>
#include <ov/options/StringOption.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov::options {

/// A string option whose text may hold variables: names between an opening
/// and a closing delimiter ("$name$" by default). There is no escape: all
/// that stands between an opening delimiter and the next closing one is a
/// name. The empty text is not a valid value. Abstract: a concrete option
/// supplies name, group and clone.
class OV_OPTIONS_EXPORT StringExpressionOption : public StringOption {
public:
    using VariableValues = std::map<std::wstring, std::wstring>;
    /// The longest evaluated text, in characters (64 MiB of wide characters).
    static constexpr std::size_t maxEvaluatedLength = std::size_t { 1 } << 24;

    StringExpressionOption();

    /// Throws std::invalid_argument for an empty delimiter, which would make
    /// every position of a text a variable.
    void setVariableDelimiter(const std::wstring& opening, const std::wstring& closing);
    void setVariableDelimiter(const std::wstring& delimiter);
    /// Opening, then closing delimiter.
    std::pair<std::wstring, std::wstring> getVariableDelimiter() const;

    bool containsVariables(const std::wstring& text) const;
    /// Each variable name once, in the order of first use.
    std::vector<std::wstring> getUsedVariables(const std::wstring& text) const;
    std::vector<std::wstring> getUsedVariables() const;
    /// The name wrapped in the delimiters.
    std::wstring getStringAsVariable(const std::wstring& name) const;

    /// The text with every variable replaced by its value (the empty text for
    /// names the map lacks), one variable after another in order of first
    /// use, so a value may name a variable that is replaced later. Each
    /// variable costs one pass over the current result. A result longer than
    /// maxEvaluatedLength throws OptionErrorOf<std::length_error> before it
    /// is allocated (values that name later variables twice double it with
    /// every variable).
    std::wstring evaluateWithVariableValues(
        const std::wstring& text, const VariableValues& values) const;
    std::wstring evaluateWithVariableValues(const VariableValues& values) const;

    using StringOption::tryAssign;
    /// Takes the text and the delimiters.
    bool tryAssign(const Option& other) override;

private:
    struct FoundVariable {
        std::wstring name;
        std::size_t next; // where the next scan starts
    };
    std::optional<FoundVariable> findVariable(const std::wstring& text, std::size_t from) const;

    std::wstring m_opening = L"$";
    std::wstring m_closing = L"$";
};

} // namespace ov::options
