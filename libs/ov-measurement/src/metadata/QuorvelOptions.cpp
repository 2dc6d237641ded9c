/*
 * Supplies four metadata options, an active flag, a creation date, a signature and a version, that
 * appear under one shared group. The option base classes hold the values; the code here adds the
 * display name, the group and a copying clone for each. Only the version also tests its text, and
 * it does so when asked for validity, not when it is built.
 */
#include <ov/measurement/metadata/QuorvelOptions.h>

#include <algorithm>

namespace ov::measurement::metadata {

namespace {

// Each class passes this text with its own translation context, so a new wording needs a
// translation in all four contexts.
const std::string group = "Quorvel";

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

/// One or more digits, a dot, one or more digits.
bool isVersionText(const std::wstring& text)
{
    const auto dot = std::find_if_not(text.begin(), text.end(), isDigit);
    // The order matters: the iterator is compared with the end before it is dereferenced or
    // advanced. "2.10" passes; ".5", "2", "2." and "2.1.3" fail, the last because the second dot
    // is no digit.
    return dot != text.begin() && dot != text.end() && *dot == L'.' && dot + 1 != text.end()
        && std::all_of(dot + 1, text.end(), isDigit);
}

} // namespace

QuorvelActive::QuorvelActive()
    : BoolOption(false)
{
}

LocalizableString QuorvelActive::getName() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelActive", "Quorvel Active");
}

LocalizableString QuorvelActive::getGroup() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelActive", group);
}

ov::options::OptionPtr QuorvelActive::clone() const
{
    return ov::make_not_null_shared<QuorvelActive>(*this);
}

QuorvelCreationDate::QuorvelCreationDate(ov::options::DateTime time)
    : DateTimeOption(time)
{
}

LocalizableString QuorvelCreationDate::getName() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelCreationDate", "Creation Date");
}

LocalizableString QuorvelCreationDate::getGroup() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelCreationDate", group);
}

ov::options::OptionPtr QuorvelCreationDate::clone() const
{
    return ov::make_not_null_shared<QuorvelCreationDate>(*this);
}

QuorvelSignature::QuorvelSignature(const std::wstring& signature)
    : StringOption(false)
{
    setValue(signature);
}

LocalizableString QuorvelSignature::getName() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelSignature", "Signature");
}

LocalizableString QuorvelSignature::getGroup() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelSignature", group);
}

ov::options::OptionPtr QuorvelSignature::clone() const
{
    return ov::make_not_null_shared<QuorvelSignature>(*this);
}

QuorvelVersion::QuorvelVersion(const std::wstring& version)
    : StringOption(false)
{
    // No format check happens here, so a malformed version can be given and is reported later by
    // hasValidValue.
    setValue(version);
}

LocalizableString QuorvelVersion::getName() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelVersion", "Version");
}

LocalizableString QuorvelVersion::getGroup() const
{
    return LocalizableString("ov::measurement::metadata::QuorvelVersion", group);
}

bool QuorvelVersion::hasValidValue() const
{
    return StringOption::hasValidValue() && isVersionText(getStringValue());
}

ov::options::OptionPtr QuorvelVersion::clone() const
{
    return ov::make_not_null_shared<QuorvelVersion>(*this);
}

} // namespace ov::measurement::metadata
