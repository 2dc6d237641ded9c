#pragma once

#include <lumf/decoding/TextureRecord.h>

#include <string>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShaderProgram;

using UniformValue = lumf::decoding::v1_9::detail::UniformValue;
using UniformMap = lumf::decoding::v1_9::detail::UniformMap;

/// Sets every active uniform of `program` (which must be in use) that has
/// an entry in `uniforms`, walking the program's uniforms rather than the
/// map. Samplers of kinds 2D, cube and 2D shadow are left to the material's
/// own texture binding. A value whose kind or element count does not fit
/// the uniform's GLSL type is logged (severity error) and the uniform keeps
/// its value; a type without a setter writes "error: Property \"<name>\":
/// Setting matrix uniforms via property map is not supported." to stderr.
/// Which matrix uniforms a map may set.
enum class MatrixUniforms {
    /// mat3, mat4, mat3x4 and mat4x3, mismatches logged as for vectors.
    All,
    /// mat3 only, its mismatches written to stderr as "error: " + the
    /// logged text; other matrices get the "not supported" line (the
    /// legacy materials' rule).
    Mat3Only,
};
void setUniformsFromPropertyMap(GLSLShaderProgram& program, const UniformMap& uniforms,
    MatrixUniforms matrices = MatrixUniforms::All);

/// One uniform of a program with its entry of a property map, resolved so
/// that setting it looks nothing up by name. Valid while the program keeps
/// its link and the map its entries.
struct PropertyMapUniform {
    int location = -1;
    unsigned int type = 0;
    int arraySize = 0;
    std::string name;
    const UniformValue* value = nullptr;
};
/// The uniforms `setUniformsFromPropertyMap` would set, in the same order.
std::vector<PropertyMapUniform> resolvePropertyMapUniforms(
    GLSLShaderProgram& program, const UniformMap& uniforms);
/// Sets resolved uniforms as `setUniformsFromPropertyMap` does, with the
/// same messages.
void setResolvedPropertyMapUniforms(
    const std::vector<PropertyMapUniform>& uniforms, MatrixUniforms matrices = MatrixUniforms::All);

/// The per-type setters; `glslType` and `name` only feed the messages.
/// Scalars take their scalar alternative only with an array size of 1 and
/// otherwise go to the vector setter of their row.
void setIntUniformFromPropertyMap(int location, int arraySize, const UniformValue& value,
    const char* glslType, const std::string& name);
void setFloatUniformFromPropertyMap(int location, int arraySize, const UniformValue& value,
    const char* glslType, const std::string& name);
/// `components` floats (or ints) per array element.
void setFloatVectorUniformFromPropertyMap(int location, int arraySize, int components,
    const UniformValue& value, const char* glslType, const std::string& name);
void setIntVectorUniformFromPropertyMap(int location, int arraySize, int components,
    const UniformValue& value, const char* glslType, const std::string& name);
/// One matrix of `columns` x `rows` floats, not transposed; the array size
/// is not consulted.
void setMatrixUniformFromPropertyMap(int location, int columns, int rows, const UniformValue& value,
    const char* glslType, const std::string& name);

} // namespace MIRAVEL::mview
