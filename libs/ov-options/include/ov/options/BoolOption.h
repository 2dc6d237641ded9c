#pragma once

#include <ov/options/Export.h>
#include <ov/options/Option.h>

namespace ov::options {

/// A yes/no option. Its value text is "Yes" or "No"; it reads "yes", "true",
/// "1", "no", "false" and "0" in any letter case. Abstract: a concrete option
/// supplies name, group and clone.
class OV_OPTIONS_EXPORT BoolOption : public Option {
public:
    explicit BoolOption(bool value);

    virtual void setValue(bool value);
    virtual bool isTrue() const;
    /// The display text of a bool ("Yes"/"No", translatable).
    virtual LocalizableString getText(bool value) const;

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    bool hasValidValue() const override;
    bool tryAssign(const OptionNameValue& nameValue) override;
    bool tryAssign(const Option& other) override;
    bool isSameValue(const Option& other) const override;

private:
    bool m_value;
};

} // namespace ov::options
