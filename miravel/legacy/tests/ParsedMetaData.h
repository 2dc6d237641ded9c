#pragma once

#include <miravel/legacy/XmlMetaData.h>

#include <string>

namespace MIRAVEL::legacy::common::test {

/// The metadata of an XML text, read with the default settings.
inline XmlMetaData parsed(const std::string& xml)
{
    XmlMetaData meta;
    meta.parse(xml, XmlMetaDataDefaults {});
    return meta;
}

} // namespace MIRAVEL::legacy::common::test
