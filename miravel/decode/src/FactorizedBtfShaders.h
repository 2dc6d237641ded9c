#pragma once

#include <string>

namespace MIRAVEL::decode {

/// The model texts of the two factorised-BTF kinds, each starting with
/// "#line 1 2" and ending with the point-light interface that the common
/// material fragment shader calls.
const std::string& dfmfModelShaderCode();
const std::string& dpvfModelShaderCode();

} // namespace MIRAVEL::decode
