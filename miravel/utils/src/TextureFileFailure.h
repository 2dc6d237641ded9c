#pragma once

#include <string>

namespace MIRAVEL::utils::detail {

/// Keeps `text` as this thread's reason for getLastTextureFileFailure.
void setTextureFileFailure(std::string text);
void clearTextureFileFailure();

} // namespace MIRAVEL::utils::detail
