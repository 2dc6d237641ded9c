/*
 * Builds specular model and Fresnel variant values from their names through the enums' own
 * constructors, and instantiates one SmartEnum template.
 */
#include <lumf/resource/EnumNameTables.h>

template class ov::SmartEnum<PhaseFunctionBase>;

namespace lumf::resource {

SpecularModel EnumNameTable::valueOfSpecularModel(const std::wstring& name)
{
    return SpecularModel(name);
}

FresnelVariant EnumNameTable::valueOfFresnelVariant(const std::wstring& name)
{
    return FresnelVariant(name);
}

} // namespace lumf::resource
