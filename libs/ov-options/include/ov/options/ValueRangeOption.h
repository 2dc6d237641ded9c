#pragma once

#include <ov/base/NumberText.h>
#include <ov/options/Option.h>

#include <optional>

namespace ov::options {

/// An option holding one optional number of type T within a closed range
/// fixed at construction. The value text is the shortest text that reads
/// back to the number; the display text is the number as a classic-locale
/// stream writes it, followed by the unit. A concrete option supplies name,
/// group and clone, and may give a unit.
template <typename T> class ValueRangeOption : public Option {
public:
    ValueRangeOption(T minimum, T maximum)
        : m_minimum(minimum)
        , m_maximum(maximum)
    {
    }

    T getMinimum() const { return m_minimum; }
    T getMaximum() const { return m_maximum; }
    const std::optional<T>& getRangeValue() const { return m_value; }
    /// Stores the number when it lies within the range, removes it otherwise.
    void setRangeValue(T value)
    {
        if (isInRange(value))
            m_value = value;
        else
            m_value.reset();
    }

    /// The unit shown after the number; none by default.
    virtual LocalizableString getUnit() const { return LocalizableString(); }
    virtual LocalizableString getValueText(T value) const
    {
        return LocalizableString(std::wstring(L"%1%%2%")) % value % getUnit();
    }

    LocalizableString getValue() const override
    {
        if (!hasValidValue())
            return LocalizableString();
        return getValueText(*m_value);
    }

    OptionNameValue getNameValue() const override
    {
        if (!m_value)
            return { getIdentifier(), std::wstring() };
        const std::string text = printNumber(*m_value);
        return { getIdentifier(), std::wstring(text.begin(), text.end()) };
    }

    bool hasValidValue() const override { return m_value && isInRange(*m_value); }

    /// Also the same range.
    bool isSameOption(const Option& other) const override
    {
        const auto* otherRange = dynamic_cast<const ValueRangeOption*>(&other);
        return otherRange && Option::isSameOption(other) && m_minimum == otherRange->m_minimum
            && m_maximum == otherRange->m_maximum;
    }

    /// Neither holds a number, or both hold the same one.
    bool isSameValue(const Option& other) const override
    {
        const auto* otherRange = dynamic_cast<const ValueRangeOption*>(&other);
        return otherRange && isSameOption(other) && m_value == otherRange->m_value;
    }

    /// An empty text removes the number; otherwise the whole text must be a
    /// number within the range.
    bool tryAssign(const OptionNameValue& nameValue) override
    {
        if (nameValue.name != getIdentifier())
            return false;
        if (nameValue.value.empty()) {
            m_value.reset();
            return true;
        }
        T value {};
        if (!parseNumber(nameValue.value, value) || !isInRange(value))
            return false;
        m_value = value;
        return true;
    }

    bool tryAssign(const Option& other) override
    {
        const auto* otherRange = dynamic_cast<const ValueRangeOption*>(&other);
        if (!otherRange || !isSameOption(other) || !other.hasValidValue())
            return false;
        const T value = *otherRange->m_value;
        if (!isInRange(value))
            return false;
        m_value = value;
        return true;
    }

protected:
    /// Stores the number as it is, in the range or not; an out-of-range
    /// number is held but is no valid value.
    void setUncheckedRangeValue(T value) { m_value = value; }

private:
    // False for NaN.
    bool isInRange(T value) const { return m_minimum <= value && value <= m_maximum; }

    T m_minimum;
    T m_maximum;
    std::optional<T> m_value;
};

} // namespace ov::options
