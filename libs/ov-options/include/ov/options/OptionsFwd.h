#pragma once

#include <ov/base/NotNull.h>

#include <memory>

namespace ov::options {

struct OptionNameValue;
class Option;
class BoolOption;
class StringOption;
class StringExpressionOption;
class PathOption;
class FilePathOption;
class DirectoryPathOption;
class BinaryDataOption;
class DateTimeOption;
class MultipleChoiceOptionBase;
template <typename E> class MultipleChoiceOption;
template <typename T> class ValueRangeOption;

/// How options are held and shared: never empty, possibly shared by copies.
using OptionPtr = ov::not_null<std::shared_ptr<Option>>;
using ConstOptionPtr = ov::not_null<std::shared_ptr<const Option>>;

} // namespace ov::options
