#pragma once

#include <ov/options/MultipleChoiceOptionBase.h>

#include <unordered_set>
#include <vector>

namespace ov::options {

/// A multiple-choice option over the values of an enumeration E, in display
/// order and without repeats. A concrete option sets the choices and names
/// each value through `getValueString`, and supplies name, group and clone.
template <typename E> class MultipleChoiceOption : public MultipleChoiceOptionBase {
public:
    /// The text of the choice at the index; the first choice's text for an
    /// index past the end, and the empty text when there are no choices.
    LocalizableString getChoiceText(std::size_t index) const override
    {
        if (m_choices.empty())
            return LocalizableString();
        return getValueString(index < m_choices.size() ? m_choices[index] : m_choices.front());
    }

    std::size_t getNumChoices() const override { return m_choices.size(); }

    virtual bool isSameChoice(const E& left, const E& right) const { return left == right; }

    /// Also the same choices in the same order.
    bool isSameOption(const Option& other) const override
    {
        const auto* otherChoice = dynamic_cast<const MultipleChoiceOption*>(&other);
        return otherChoice && Option::isSameOption(other) && m_choices == otherChoice->m_choices;
    }

    using MultipleChoiceOptionBase::tryAssign;
    bool tryAssign(const Option& other) override
    {
        const auto* otherChoice = dynamic_cast<const MultipleChoiceOption*>(&other);
        if (!otherChoice || !isSameOption(other) || !other.hasValidValue())
            return false;
        const auto index = *otherChoice->getSelectedIndex();
        if (index >= otherChoice->m_choices.size())
            return false;
        setValue(otherChoice->m_choices[index]);
        return true;
    }

    /// Replaces the choices, keeping the first of repeated values; the
    /// selection is left as it is.
    void setChoices(const std::vector<E>& choices)
    {
        std::unordered_set<E> remaining(choices.begin(), choices.end());
        if (remaining.size() == choices.size()) {
            m_choices = choices;
            return;
        }
        m_choices.clear();
        for (const E& choice : choices) {
            if (remaining.erase(choice) != 0)
                m_choices.push_back(choice);
        }
    }

    const std::vector<E>& getChoices() const { return m_choices; }

    /// Selects the first choice that `isSameChoice` matches, or nothing.
    void setValue(const E& value)
    {
        for (std::size_t i = 0; i < m_choices.size(); ++i) {
            if (isSameChoice(m_choices[i], value)) {
                setSelectedIndex(i);
                return;
            }
        }
        setInvalidIndex();
    }

protected:
    virtual LocalizableString getValueString(const E& value) const = 0;

private:
    std::vector<E> m_choices;
};

} // namespace ov::options
