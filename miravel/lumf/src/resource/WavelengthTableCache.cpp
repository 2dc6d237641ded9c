/*
 * Answers table requests from a short list that is searched from front to back.
 */
#include "WavelengthTableCache.h"

namespace lumf::resource::detail {

WavelengthTableCache::WavelengthTableCache(std::size_t capacity)
    : m_capacity(capacity)
{
}

// Takes no lock itself; the caller must hold m_mutex.
WavelengthTableCache::Table WavelengthTableCache::find(
    int tableId, const ov::VectorXf& wavelengths) const
{
    // Sizes are compared first because Eigen's element-wise comparison needs equal ones.
    for (const Entry& entry : m_entries)
        if (entry.tableId == tableId && entry.wavelengths.size() == wavelengths.size()
            && (entry.wavelengths.array() == wavelengths.array()).all())
            return entry.table;
    return nullptr;
}

WavelengthTableCache::Table WavelengthTableCache::get(
    int tableId, const ov::VectorXf& wavelengths, Maker make)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (Table cached = find(tableId, wavelengths))
            return cached;
    }
    Table made = std::make_shared<const MatrixXdR>(make(wavelengths, tableId));
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (Table cached = find(tableId, wavelengths))
        return cached;
    // Entries leave in the order they were stored, as a hit does not move its entry. Even a
    // capacity of 0 keeps the latest table.
    if (m_entries.size() >= m_capacity && !m_entries.empty())
        m_entries.erase(m_entries.begin());
    m_entries.push_back({ tableId, wavelengths, made });
    return made;
}

} // namespace lumf::resource::detail
