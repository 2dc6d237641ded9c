/*
 * Sends a property value to a 3 x 3 matrix uniform when it holds exactly nine floats; otherwise it
 * reports the mismatch on std::cerr and leaves the uniform as it was.
 */
#include <miravel/mview/PropertyUniform.h>

#include <ov/base/Demangle.h>

#include <GL/glew.h>
#include <boost/variant/get.hpp>

#include <iostream>

namespace MIRAVEL::mview {

void setMatrix3UniformFromProperty(int location,
    const lumf::decoding::v1_9::detail::UniformValue& value, const std::string& glslType,
    const std::string& name)
{
    // The pointer form of boost::get gives null for another held type where the reference form
    // would throw.
    const auto* floats = boost::get<std::vector<float>>(&value);
    if (!floats) {
        const std::string heldType = ov::demangle(value.type());
        std::cerr << "error: Type mismatch for uniform \"" << name << "\": Got property of type '"
                  << heldType << "' in property map, but uniform is declared as " << glslType
                  << " in GLSL program." << std::endl;
        return;
    }
    if (floats->size() == 9) {
        // GL_FALSE means column order: floats 0 to 2 are the first column. The call acts on the
        // program in use.
        glUniformMatrix3fv(location, 1, GL_FALSE, floats->data());
        return;
    }
    std::cerr << "error: Size mismatch for uniform \"" << name << "\": Got vector of "
              << floats->size() << " elements in property map, but uniform is declared as "
              << glslType << " in GLSL program." << std::endl;
}

} // namespace MIRAVEL::mview
