#pragma once

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <miravel/utils/Xml.h>

#include <string>

namespace Libraries::Materials::MetaData::detail {

/// The attribute `name` of a definitions element; empty when it has none.
inline std::wstring attribute(
    const LumfMetaDataDefinitionsReader::Element* element, const std::wstring& name)
{
    return MIRAVEL::xmlGetAttribute(element, name, {});
}

} // namespace Libraries::Materials::MetaData::detail
