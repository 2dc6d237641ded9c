/*
 * Gives a type's readable C++ name, or its raw name when demangling fails.
 */
#include <ov/base/Demangle.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ov {

std::string demangle(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns malloc memory, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && readable)
        return readable.get();
    return type.name();
}

} // namespace ov
