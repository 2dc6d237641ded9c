/*
 * Compares name/value pairs by the exact text of both fields, with inequality defined as the
 * negation of equality.
 */
#include <ov/options/OptionNameValue.h>

namespace ov::options {

bool operator==(const OptionNameValue& left, const OptionNameValue& right)
{
    return left.name == right.name && left.value == right.value;
}

bool operator!=(const OptionNameValue& left, const OptionNameValue& right)
{
    return !(left == right);
}

} // namespace ov::options
