#pragma once

#include <ov/options/Export.h>
#include <ov/options/Option.h>

#include <string>

namespace ov::options {

/// A free-text option; its text is never translated. Whether the empty text
/// is a valid value is fixed at construction. Abstract: a concrete option
/// supplies name, group and clone.
class OV_OPTIONS_EXPORT StringOption : public Option {
public:
    explicit StringOption(bool emptyAllowed);

    virtual void setValue(const std::wstring& value);
    const std::wstring& getStringValue() const { return m_value; }

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    bool hasValidValue() const override;
    bool isSameOption(const Option& other) const override;
    bool isSameValue(const Option& other) const override;
    /// Stores any text, even an empty one the option does not allow.
    bool tryAssign(const OptionNameValue& nameValue) override;
    bool tryAssign(const Option& other) override;

private:
    bool m_emptyAllowed;
    std::wstring m_value;
};

} // namespace ov::options
