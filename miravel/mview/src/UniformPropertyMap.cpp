/*
 * Copies values from a map keyed by name into the uniforms of a shader program. Resolving walks
 * the active uniforms, drops the samplers bound elsewhere and the names that the map lacks, and
 * notes the location, type, size and a pointer to the value. Setting then picks a setter by GLSL
 * type, which checks the held type and the element count before it calls GL; a mismatch is
 * reported and the uniform keeps its value. The GL calls act on the program in use, so it has to
 * be bound before setting.
 */
#include <miravel/mview/UniformPropertyMap.h>

#include <miravel/mview/GLSLShaderProgram.h>

#include <miravel/utils/Logger.h>

#include <ov/base/Demangle.h>

#include <GL/glew.h>
#include <boost/variant/get.hpp>

#include <iostream>
#include <sstream>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using ::base::logging::Severity;

// Widens char by char without decoding, which is right for ASCII text; a multi-byte character
// would become several wide ones.
std::wstring widened(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The suffix goes right behind the GLSL type: "vec3" with "[]" reads "vec3[]", which tells the
// reader that an array was declared.
std::string typeMismatch(
    const UniformValue& value, const char* glslType, const std::string& name, const char* suffix)
{
    std::ostringstream message;
    message << "Type mismatch for uniform \"" << name << "\": Got property of type '"
            << ov::demangle(value.type()) << "' in property map, but uniform is declared as "
            << glslType << suffix << " in GLSL program.";
    return message.str();
}

void logTypeMismatch(
    const UniformValue& value, const char* glslType, const std::string& name, const char* suffix)
{
    MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error)
        << widened(typeMismatch(value, glslType, name, suffix));
}

/// `arraySize` below 0 marks a matrix, whose message names no array size.
std::string sizeMismatch(
    std::size_t count, const char* glslType, const std::string& name, int arraySize)
{
    std::ostringstream message;
    message << "Size mismatch for uniform \"" << name << "\": Got vector of " << count
            << " elements in property map, but uniform is declared as " << glslType;
    if (arraySize >= 0)
        message << '[' << arraySize << ']';
    message << " in GLSL program.";
    return message.str();
}

void logSizeMismatch(
    std::size_t count, const char* glslType, const std::string& name, int arraySize)
{
    MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error)
        << widened(sizeMismatch(count, glslType, name, arraySize));
}

/// The legacy materials' mat3: nine floats, or a line on stderr.
void setLegacyMatrix3(int location, const UniformValue& value, const std::string& name)
{
    // Given a pointer, boost::get answers null for another held type, where the reference form
    // would throw.
    const auto* values = boost::get<std::vector<float>>(&value);
    if (!values)
        std::cerr << "error: " << typeMismatch(value, "mat3", name, "") << std::endl;
    else if (values->size() != 9)
        std::cerr << "error: " << sizeMismatch(values->size(), "mat3", name, -1) << std::endl;
    else
        glUniformMatrix3fv(location, 1, GL_FALSE, values->data());
}

/// The held vector when it has the required kind and count, else null after
/// logging why.
template <typename T>
const std::vector<T>* checkedVector(const UniformValue& value, std::size_t required,
    const char* glslType, const std::string& name, int arraySize, bool matrix)
{
    const auto* values = boost::get<std::vector<T>>(&value);
    if (!values) {
        logTypeMismatch(value, glslType, name, (matrix || arraySize == 1) ? "" : "[]");
        return nullptr;
    }
    // The count must match exactly; a longer vector is refused too. A vec3 array of 2 needs 6
    // floats, so 5 or 7 are reported against "vec3[2]".
    if (values->size() != required) {
        logSizeMismatch(values->size(), glslType, name, matrix ? -1 : arraySize);
        return nullptr;
    }
    return values;
}

bool endsWithFirstElement(const std::string& name)
{
    static const std::string suffix = "[0]";
    // The length is tested first because the subtraction would wrap around for a name shorter than
    // the suffix.
    return name.size() >= suffix.size()
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The name without its "[0]" suffixes; copied only when it has one, since
/// this runs for every active uniform at every draw.
const std::string& strippedName(const std::string& name, std::string& buffer)
{
    if (!endsWithFirstElement(name))
        return name;
    // GL reports an array as "weights[0]" while the map is searched for "weights". The loop also
    // turns "a[0][0]" into "a"; an index in the middle, as in "lights[0].color", stays. The
    // returned reference may point into the buffer and holds until the buffer is next written.
    buffer = name;
    while (endsWithFirstElement(buffer))
        buffer.erase(buffer.size() - 3);
    return buffer;
}

// Resolving skips these types. Another sampler type, such as GL_SAMPLER_3D, is looked up like any
// uniform, and if the map has its name it ends at the error line of setUniformOfType.
bool isMaterialBoundSampler(unsigned int type)
{
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_SHADOW;
}

void setUniformOfType(int location, unsigned int type, int arraySize, const UniformValue& value,
    const std::string& name, MatrixUniforms matrices)
{
    // In this mode a mat3 goes to the setter that reports on stderr, and the other matrix types
    // are turned into 0, which matches no case below. Scalars and vectors are handled the same in
    // both modes.
    if (matrices == MatrixUniforms::Mat3Only) {
        if (type == GL_FLOAT_MAT3)
            return setLegacyMatrix3(location, value, name);
        if (type == GL_FLOAT_MAT4 || type == GL_FLOAT_MAT3x4 || type == GL_FLOAT_MAT4x3)
            type = 0; // the "not supported" line below
    }
    switch (type) {
    case GL_INT:
        return setIntUniformFromPropertyMap(location, arraySize, value, "int", name);
    // GL accepts integer calls for bool uniforms and takes any value but 0 as true, so the bool
    // types share the int setters.
    case GL_BOOL:
        return setIntUniformFromPropertyMap(location, arraySize, value, "bool", name);
    case GL_FLOAT:
        return setFloatUniformFromPropertyMap(location, arraySize, value, "float", name);
    case GL_FLOAT_VEC2:
        return setFloatVectorUniformFromPropertyMap(location, arraySize, 2, value, "vec2", name);
    case GL_FLOAT_VEC3:
        return setFloatVectorUniformFromPropertyMap(location, arraySize, 3, value, "vec3", name);
    case GL_FLOAT_VEC4:
        return setFloatVectorUniformFromPropertyMap(location, arraySize, 4, value, "vec4", name);
    case GL_INT_VEC2:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 2, value, "ivec2", name);
    case GL_BOOL_VEC2:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 2, value, "bvec2", name);
    case GL_INT_VEC3:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 3, value, "ivec3", name);
    case GL_BOOL_VEC3:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 3, value, "bvec3", name);
    case GL_INT_VEC4:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 4, value, "ivec4", name);
    case GL_BOOL_VEC4:
        return setIntVectorUniformFromPropertyMap(location, arraySize, 4, value, "bvec4", name);
    case GL_FLOAT_MAT3:
        return setMatrixUniformFromPropertyMap(location, 3, 3, value, "mat3", name);
    case GL_FLOAT_MAT4:
        return setMatrixUniformFromPropertyMap(location, 4, 4, value, "mat4", name);
    // GLSL names the columns first: mat3x4 has 3 columns of 4 rows, and the arguments follow that
    // order.
    case GL_FLOAT_MAT3x4:
        return setMatrixUniformFromPropertyMap(location, 3, 4, value, "mat3x4", name);
    case GL_FLOAT_MAT4x3:
        return setMatrixUniformFromPropertyMap(location, 4, 3, value, "mat4x3", name);
    default:
        std::cerr << "error: Property \"" << name
                  << "\": Setting matrix uniforms via property map is not supported." << std::endl;
    }
}

} // namespace

// Resolves anew at each call. A caller that draws often can keep the resolved list and pass it to
// setResolvedPropertyMapUniforms, which saves the name lookups.
void setUniformsFromPropertyMap(
    GLSLShaderProgram& program, const UniformMap& uniforms, MatrixUniforms matrices)
{
    setResolvedPropertyMapUniforms(resolvePropertyMapUniforms(program, uniforms), matrices);
}

// The result points into `uniforms`, so the map must outlive it and its entries must stay where
// they are.
std::vector<PropertyMapUniform> resolvePropertyMapUniforms(
    GLSLShaderProgram& program, const UniformMap& uniforms)
{
    std::vector<PropertyMapUniform> resolved;
    // Declared outside the loop so that its memory is reused; the name taken from it changes with
    // the next uniform.
    std::string buffer;
    for (const auto& uniform : program.getActiveUniforms()) {
        if (isMaterialBoundSampler(uniform.type))
            continue;
        const std::string& name = strippedName(uniform.name, buffer);
        const auto entry = uniforms.find(name);
        if (entry == uniforms.end())
            continue;
        // GL gives an array's plain name the same location as its first element, so the stripped
        // name serves for both lookups.
        resolved.push_back(
            { program.getUniformLocation(name), uniform.type, uniform.size, name, &entry->second });
    }
    return resolved;
}

// Values are read through their pointers at this moment, so one changed in place in the map is
// picked up without resolving again.
void setResolvedPropertyMapUniforms(
    const std::vector<PropertyMapUniform>& uniforms, MatrixUniforms matrices)
{
    for (const auto& uniform : uniforms)
        setUniformOfType(uniform.location, uniform.type, uniform.arraySize, *uniform.value,
            uniform.name, matrices);
}

// A lone int fits only a uniform of size 1. The vector path also takes a one-element vector for
// such a uniform, while the int 5 for an int array of 3 fails there as a type mismatch against
// "int[]".
void setIntUniformFromPropertyMap(int location, int arraySize, const UniformValue& value,
    const char* glslType, const std::string& name)
{
    if (const auto* scalar = boost::get<int>(&value); scalar && arraySize == 1) {
        glUniform1i(location, *scalar);
        return;
    }
    setIntVectorUniformFromPropertyMap(location, arraySize, 1, value, glslType, name);
}

// Works as the int version does. Nothing is converted: an int held for a float uniform is a type
// mismatch.
void setFloatUniformFromPropertyMap(int location, int arraySize, const UniformValue& value,
    const char* glslType, const std::string& name)
{
    if (const auto* scalar = boost::get<float>(&value); scalar && arraySize == 1) {
        glUniform1f(location, *scalar);
        return;
    }
    setFloatVectorUniformFromPropertyMap(location, arraySize, 1, value, glslType, name);
}

// The vector holds all elements in a row, so a vec3 array of 4 needs 12 floats. GL is given the
// number of array elements, here 4, not the number of floats.
void setFloatVectorUniformFromPropertyMap(int location, int arraySize, int components,
    const UniformValue& value, const char* glslType, const std::string& name)
{
    const auto required
        = static_cast<std::size_t>(components) * static_cast<std::size_t>(arraySize);
    const auto* values = checkedVector<float>(value, required, glslType, name, arraySize, false);
    if (!values)
        return;
    switch (components) {
    case 1:
        return glUniform1fv(location, arraySize, values->data());
    case 2:
        return glUniform2fv(location, arraySize, values->data());
    case 3:
        return glUniform3fv(location, arraySize, values->data());
    default:
        return glUniform4fv(location, arraySize, values->data());
    }
}

// Counts as the float version does, and serves ivec and bvec uniforms alike; with one component it
// is the fallback of the scalar setter.
void setIntVectorUniformFromPropertyMap(int location, int arraySize, int components,
    const UniformValue& value, const char* glslType, const std::string& name)
{
    const auto required
        = static_cast<std::size_t>(components) * static_cast<std::size_t>(arraySize);
    const auto* values = checkedVector<int>(value, required, glslType, name, arraySize, false);
    if (!values)
        return;
    switch (components) {
    case 1:
        return glUniform1iv(location, arraySize, values->data());
    case 2:
        return glUniform2iv(location, arraySize, values->data());
    case 3:
        return glUniform3iv(location, arraySize, values->data());
    default:
        return glUniform4iv(location, arraySize, values->data());
    }
}

// Sets one matrix, never an array of them: 9 floats for mat3, 16 for mat4 and 12 for the two mixed
// shapes. The matrix flag keeps brackets out of the messages.
void setMatrixUniformFromPropertyMap(int location, int columns, int rows, const UniformValue& value,
    const char* glslType, const std::string& name)
{
    const auto required = static_cast<std::size_t>(columns * rows);
    const auto* values = checkedVector<float>(value, required, glslType, name, 1, true);
    if (!values)
        return;
    // GL_FALSE means no transposing, so the floats must be stored column by column.
    if (columns == 3 && rows == 3)
        glUniformMatrix3fv(location, 1, GL_FALSE, values->data());
    else if (columns == 4 && rows == 4)
        glUniformMatrix4fv(location, 1, GL_FALSE, values->data());
    else if (columns == 3)
        glUniformMatrix3x4fv(location, 1, GL_FALSE, values->data());
    else
        glUniformMatrix4x3fv(location, 1, GL_FALSE, values->data());
}

} // namespace MIRAVEL::mview
