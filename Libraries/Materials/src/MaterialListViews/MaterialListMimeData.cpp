/*
 * Holds material entries with a row number for each as mime data, and answers what a drop target
 * may ask about them. The queries go through carries() first, so entries added without data under
 * format() count as no materials.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>

#include <algorithm>

namespace Libraries::Materials::MaterialListViews {

MaterialListMimeData::~MaterialListMimeData() = default;

QString MaterialListMimeData::format()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"MaterialListEntryPtr\"");
}

void MaterialListMimeData::addEntry(const MaterialLists::MaterialListEntryPtr& entry, int row)
{
    // The two vectors run in parallel: m_rows[i] belongs to m_entries[i], so they must grow
    // together.
    m_entries.push_back(entry);
    m_rows.push_back(row);
}

bool MaterialListMimeData::carries() const
{
    return hasFormat(format());
}

bool MaterialListMimeData::containsDescriptorType(std::int32_t typeCode) const
{
    return carries()
        && std::any_of(m_entries.begin(), m_entries.end(), [typeCode](const auto& entry) {
               return entry && entry->getDescriptor()
                   && entry->getDescriptor()->getTypeCode() == typeCode;
           });
}

bool MaterialListMimeData::isSingleOfDescriptorType(std::int32_t typeCode) const
{
    // isSingleMaterial() has to come first, because front() on an empty vector is undefined.
    return isSingleMaterial() && m_entries.front() && m_entries.front()->getDescriptor()
        && m_entries.front()->getDescriptor()->getTypeCode() == typeCode;
}

bool MaterialListMimeData::isSingleMaterial() const
{
    return carries() && m_entries.size() == 1;
}

bool MaterialListMimeData::hasMaterials() const
{
    return carries() && !m_entries.empty();
}

} // namespace Libraries::Materials::MaterialListViews
