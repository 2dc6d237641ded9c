#pragma once

#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>

#include <QMimeData>
#include <QString>

#include <cstdint>
#include <vector>

namespace Libraries::Materials::MaterialListViews {

class MaterialListAdapter;

/// What a drag out of a material list carries: copies of the dragged
/// entries with their source rows, in drag order. The entries travel in the
/// object, so its one format (with empty data) only means something inside
/// the program. Every query is false without that format.
class MaterialListMimeData final : public QMimeData {
public:
    MaterialListMimeData() = default;
    ~MaterialListMimeData() override;

    /// "application/x-qt-windows-mime;value=\"MaterialListEntryPtr\"".
    static QString format();

    void setSourceAdapter(const MaterialListAdapter* adapter) { m_sourceAdapter = adapter; }
    void addEntry(const MaterialLists::MaterialListEntryPtr& entry, int row);

    const std::vector<MaterialLists::MaterialListEntryPtr>& getEntries() const noexcept
    {
        return m_entries;
    }
    const std::vector<int>& getRows() const noexcept { return m_rows; }
    const MaterialListAdapter* getSourceAdapter() const noexcept { return m_sourceAdapter; }

    /// Some entry's descriptor has the type code.
    bool containsDescriptorType(std::int32_t typeCode) const;
    /// Exactly one entry, of the type code.
    bool isSingleOfDescriptorType(std::int32_t typeCode) const;
    bool isSingleMaterial() const;
    bool hasMaterials() const;

private:
    bool carries() const;

    const MaterialListAdapter* m_sourceAdapter = nullptr;
    std::vector<MaterialLists::MaterialListEntryPtr> m_entries;
    std::vector<int> m_rows;
};

} // namespace Libraries::Materials::MaterialListViews
