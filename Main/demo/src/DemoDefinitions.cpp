/*
 * Turns the demo metadata table into the XML that lays out the properties panel. The document is
 * built in memory: one group after another with its matching items, then the list of dedicated
 * items, and only the finished text goes to disk. Table strings enter the XML unescaped, so they
 * must hold no quotes or markup characters.
 */
#include "Demo/DemoData.h"
#include "DemoMetaData.h"
#include "DemoTextFile.h"

#include <sstream>
#include <string_view>

namespace Vistrel::Demo {

namespace {

// Boolean is what remains after the other two tests, so a new alternative in the variant needs its
// own test here.
const char* dataTypeOf(const DemoMetaDataItem& item)
{
    if (std::holds_alternative<std::wstring>(item.value))
        return "String";
    return std::holds_alternative<float>(item.value) ? "Decimal" : "Boolean";
}

/// The panel only shows: nothing here is editable. Decimals get the
/// precision the material's size is given in; Booleans read as the panel's
/// other yes-or-no answers do.
void writeProperty(std::ostringstream& out, const DemoMetaDataItem& item)
{
    out << "      <Property ID=\"" << item.property << "\" DisplayName=\"" << item.displayName
        << "\" DataType=\"" << dataTypeOf(item) << "\" LumfProperty=\"" << item.property
        << "\" Editable=\"False\"";
    if (std::holds_alternative<float>(item.value))
        out << " Decimals=\"1\"";
    if (std::holds_alternative<bool>(item.value))
        out << " TrueText=\"Yes\" FalseText=\"No\"";
    out << "/>\n";
}

} // namespace

void writeDefinitions(const std::filesystem::path& path)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!-- Lays out the metadata of the demo material for the properties panel. -->\n"
           "<LumfMetaDataDefinitions ID=\"Demo\" DisplayName=\"Demo Materials\" "
           "LumfNode=\"Demo\">\n"
           "  <Properties>\n";
    for (const DemoMetaDataGroup& group : demoMetaDataGroups()) {
        out << "    <Group ID=\"" << group.node << "Group\" DisplayName=\"" << group.displayName
            << "\" LumfNode=\"" << group.node << "\">\n";
        // Compared as text, since comparing two const char pointers would compare addresses. Items
        // keep their table order within the group.
        for (const DemoMetaDataItem& item : demoMetaDataItems())
            if (item.node == std::string_view(group.node))
                writeProperty(out, item);
        out << "    </Group>\n";
    }
    out << "  </Properties>\n"
           "  <DedicatedProperties>\n";
    // The property name becomes the element name itself here, so it must also be a valid XML name.
    for (const DemoMetaDataItem& item : demoMetaDataItems())
        if (item.dedicated)
            out << "    <" << item.property << " ID=\"" << item.property << "\"/>\n";
    out << "  </DedicatedProperties>\n"
           "</LumfMetaDataDefinitions>\n";
    writeTextFile(path, out.str());
}

} // namespace Vistrel::Demo
