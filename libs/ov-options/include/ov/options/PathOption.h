#pragma once

#include <ov/options/Export.h>
#include <ov/options/Option.h>

#include <filesystem>

namespace ov::options {

/// An option whose value is a file-system path. A path set through `setPath`
/// must pass `isValidPath` or the option is left empty; by default a path is
/// valid when it names nothing or a regular file or directory. The value
/// text is the path with every "\" turned into "/", a name that is not UTF-8
/// carried without loss (ov/base/PathText.h) in the name-value text and
/// shown with U+FFFD by `getValue`. File-system errors other
/// than a missing entry throw OptionErrorOf<std::filesystem::filesystem_error>
/// (OptionError.h), with the standard "status" text.
/// Abstract: a concrete option supplies name, group and clone.
class OV_OPTIONS_EXPORT PathOption : public Option {
public:
    PathOption() = default;

    /// Stores the path if `isValidPath` accepts it, and clears it otherwise.
    virtual void setPath(const std::filesystem::path& path);
    virtual const std::filesystem::path& getPath() const;

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    /// A path is stored; it is not tested again.
    bool hasValidValue() const override;
    bool isSameValue(const Option& other) const override;
    /// Stores the text as it is, without the validity rule.
    bool tryAssign(const OptionNameValue& nameValue) override;
    bool tryAssign(const Option& other) override;

protected:
    virtual bool isValidPath(const std::filesystem::path& path) const;
    virtual void clearValue();

    std::wstring getPathText() const;

private:
    std::filesystem::path m_path;
};

} // namespace ov::options
