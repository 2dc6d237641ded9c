#pragma once

#include <lumf/decoding/TextureRecord.h>

#include <string>

namespace MIRAVEL::mview {

/// Sets the mat3 uniform at `location` of the program in use from a
/// property holding exactly nine floats (GL's column-major order, not
/// transposed). Any other property is reported on the standard error stream
/// ("error: Type mismatch ..." or "error: Size mismatch ...", naming the
/// uniform and `glslType`) and leaves the uniform unchanged.
void setMatrix3UniformFromProperty(int location,
    const lumf::decoding::v1_9::detail::UniformValue& value, const std::string& glslType,
    const std::string& name);

} // namespace MIRAVEL::mview
