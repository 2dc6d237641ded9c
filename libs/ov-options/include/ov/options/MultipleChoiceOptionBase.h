#pragma once

#include <ov/options/Export.h>
#include <ov/options/Option.h>

#include <cstddef>
#include <optional>

namespace ov::options {

/// An option that selects one of a list of choices, kept as an index. The
/// value text is the selected index in decimal, or empty without a
/// selection, so it is meaningful only for the same list of choices.
class OV_OPTIONS_EXPORT MultipleChoiceOptionBase : public Option {
public:
    virtual LocalizableString getChoiceText(std::size_t index) const = 0;
    virtual std::size_t getNumChoices() const = 0;

    const std::optional<std::size_t>& getSelectedIndex() const { return m_selectedIndex; }
    /// Selects the index, or removes the selection when it is out of range.
    void setSelectedIndex(std::size_t index);
    void setInvalidIndex();

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    bool hasValidValue() const override;
    /// Neither selects, or both select the same index.
    bool isSameValue(const Option& other) const override;
    /// An empty text removes the selection; otherwise the text must be an
    /// index below the number of choices.
    bool tryAssign(const OptionNameValue& nameValue) override;
    using Option::tryAssign;

private:
    std::optional<std::size_t> m_selectedIndex;
};

} // namespace ov::options
