#pragma once

#include <ov/base/LocalizableString.h>
#include <ov/options/Export.h>
#include <ov/options/OptionNameValue.h>
#include <ov/options/OptionsFwd.h>

#include <string>

namespace ov::options {

/// The abstract base of every typed option: a named, grouped value with a
/// validity rule, a display text and a name/value text for exchange.
///
/// The identifier of an option is its untranslated group, "/" and its
/// untranslated name. Concrete options supply `getName`, `getGroup` and
/// `clone`; the value classes derived from this one supply the rest.
/// Options are used by one thread at a time.
class OV_OPTIONS_EXPORT Option {
public:
    Option() = default;
    Option(const Option&) = default;
    Option& operator=(const Option&) = default;
    virtual ~Option() = 0;

    virtual LocalizableString getName() const = 0;
    virtual LocalizableString getGroup() const = 0;
    /// The value for display.
    virtual LocalizableString getValue() const = 0;

    /// Takes the value from a pair whose name is this option's identifier
    /// (exactly); false, and nothing changed, when the name or text don't fit.
    virtual bool tryAssign(const OptionNameValue& nameValue) = 0;
    /// Takes the value of the same option held elsewhere.
    virtual bool tryAssign(const Option& other) = 0;

    /// The identifier and the untranslated display value.
    virtual OptionNameValue getNameValue() const;
    virtual bool hasValidValue() const = 0;
    virtual bool containsSensitiveData() const;
    /// An independent copy, value and configuration included.
    virtual OptionPtr clone() const = 0;

    /// Same dynamic class, same untranslated name and group; subclasses add
    /// their configuration.
    virtual bool isSameOption(const Option& other) const;
    /// The same option with the same untranslated display value.
    virtual bool isSameValue(const Option& other) const;

protected:
    virtual std::wstring getIdentifier() const;
};

} // namespace ov::options
