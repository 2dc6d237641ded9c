#include <miravel/mview/PropertyUniform.h>

#include <ov/base/Demangle.h>

#include <GL/glew.h>

#include <iostream>

namespace MIRAVEL::mview {

void setMatrix3UniformFromProperty(int location, const decode::UniformValue& value,
    const std::string& glslType, const std::string& name)
{
    const auto* floats = std::get_if<std::vector<float>>(&value);
    if (!floats) {
        const std::string heldType
            = std::visit([](const auto& held) { return ov::demangle(typeid(held)); }, value);
        std::cerr << "error: Type mismatch for uniform \"" << name << "\": Got property of type '"
                  << heldType << "' in property map, but uniform is declared as " << glslType
                  << " in GLSL program." << std::endl;
        return;
    }
    if (floats->size() == 9) {
        glUniformMatrix3fv(location, 1, GL_FALSE, floats->data());
        return;
    }
    std::cerr << "error: Size mismatch for uniform \"" << name << "\": Got vector of "
              << floats->size() << " elements in property map, but uniform is declared as "
              << glslType << " in GLSL program." << std::endl;
}

} // namespace MIRAVEL::mview
