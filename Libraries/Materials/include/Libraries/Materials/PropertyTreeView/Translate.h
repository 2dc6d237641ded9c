#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Libraries::Materials::PropertyTreeView {

/// The translation callback handed to ov::LocalizableString::translated:
/// Qt's translation of `sourceText` (as UTF-8) in `context`, without
/// disambiguation, with the count (-1 without one). GUI thread or any
/// thread once the translators are installed.
std::wstring translate(
    const char* context, const std::wstring& sourceText, const std::optional<std::int32_t>& count);

} // namespace Libraries::Materials::PropertyTreeView
