/*
 * Turns the light and view tables of a representation into record vectors, and counts their rows.
 * Both getters empty the output, look for the table in up to three places, take the number of
 * records from the id column, hold the angle columns against it and then build one record per row.
 * The counting methods search in the same order but ask only for the dataset's extent, so no
 * column is read or checked there.
 */
#include <lumf/node/LightsAndViews.h>

#include "resource/LumfLog.h"

#include <lumf/node/DataTable.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>

#include <miravel/utils/Logger.h>

#include <algorithm>
#include <string>
#include <variant>

namespace lumf {

namespace {

/// The representation's table `upperName`, else `lowerName`, else
/// `lowerName` of its representation info.
bool readDirectionTable(const LumfRepresentationNode& representation, const std::string& upperName,
    const std::string& lowerName, DataTable& table)
{
    if (representation.readDataset(upperName, table)
        || representation.readDataset(lowerName, table))
        return true;
    const LumfBaseNode* info = getRepresentationInfo(representation);
    return info && info->readDataset(lowerName, table);
}

// A dataset whose rank is not 1 makes getDataDimensions return false, so it is passed over here
// like an absent one and the search goes on to the next place.
std::uint64_t countDirections(const LumfRepresentationNode& representation,
    const std::string& upperName, const std::string& lowerName)
{
    std::uint64_t rows = 0;
    if (representation.getDataDimensions(upperName, 1, &rows)
        || representation.getDataDimensions(lowerName, 1, &rows))
        return rows;
    const LumfBaseNode* info = getRepresentationInfo(representation);
    if (info && info->getDataDimensions(lowerName, 1, &rows))
        return rows;
    // Zero stands for "no table" as well as for a table without rows; callers cannot tell the two
    // apart.
    return 0;
}

/// The column's values, null when the table lacks it; a column of another
/// element type throws std::bad_variant_access.
template <typename T> const std::vector<T>* findColumn(const DataTable& table, const char* name)
{
    const auto found = table.find(name);
    // The pointer leads into the table's own storage, so the table has to outlive it.
    return found == table.end() ? nullptr : &std::get<std::vector<T>>(found->second.values);
}

// A missing column throws the same exception as a column of the wrong element type, so callers
// have one kind of failure to handle.
template <typename T> const std::vector<T>& requireColumn(const DataTable& table, const char* name)
{
    const std::vector<T>* column = findColumn<T>(table, name);
    if (!column)
        throw std::bad_variant_access();
    return *column;
}

/// n values: the column's where it has them, zeros past its end or without it.
template <typename T>
std::vector<T> optionalColumn(const DataTable& table, const char* name, std::size_t rows)
{
    // The smaller of both sizes is copied: for 4 rows, a column of 2 values fills two and leaves
    // two zeros, while one of 6 values gives its first 4.
    std::vector<T> values(rows, T(0));
    if (const std::vector<T>* column = findColumn<T>(table, name))
        std::copy_n(column->begin(), std::min(rows, column->size()), values.begin());
    return values;
}

/// The angle columns, or null for both when either is missing or shorter than
/// `rows`: records cannot be built from a column that ends early.
bool findAngles(const DataTable& table, std::size_t rows, const std::vector<float>*& theta,
    const std::vector<float>*& phi, const char* tableName)
{
    // Columns longer than `rows` pass, and their surplus is not read. Callers use the pointers
    // only after a true result.
    theta = findColumn<float>(table, "Theta");
    phi = findColumn<float>(table, "Phi");
    if (theta && phi && theta->size() >= rows && phi->size() >= rows)
        return true;
    LUMF_LOG(warning) << L"Table \"" << tableName
                      << L"\" rejected: \"Theta\" or \"Phi\" has fewer rows than " << rows;
    return false;
}

} // namespace

void LumfRepresentationNode::getLights(std::vector<LightRecord>& out) const
{
    // Cleared before the first return, so that a missing or rejected table leaves no records of an
    // earlier call behind.
    out.clear();
    DataTable table;
    if (!readDirectionTable(*this, "Lights", "lights", table))
        return;
    // The length of this column decides how many records there are. Without it the call ends in an
    // exception, whereas missing angles are logged and leave `out` empty.
    const auto& lampIds = requireColumn<std::int32_t>(table, "LampID");
    const std::size_t rows = lampIds.size();
    const std::vector<float>* theta = nullptr;
    const std::vector<float>* phi = nullptr;
    if (!findAngles(table, rows, theta, phi, "Lights"))
        return;
    const auto rotation = optionalColumn<float>(table, "Rotation", rows);
    const auto llsAngle = optionalColumn<float>(table, "LLSAngle", rows);
    const auto llsId = optionalColumn<std::int32_t>(table, "LLSID", rows);
    out.reserve(rows);
    // Each column holds at least `rows` values by now, so plain indexing stays in range. The
    // fields are filled by position: two swapped floats would still compile.
    for (std::size_t i = 0; i < rows; ++i)
        out.push_back({ lampIds[i], llsId[i], rotation[i], llsAngle[i], (*theta)[i], (*phi)[i] });
}

// Works as getLights does, with "CameraID" as the column that sets the row count and "Rotation" as
// the one optional column.
void LumfRepresentationNode::getViews(std::vector<ViewRecord>& out) const
{
    out.clear();
    DataTable table;
    if (!readDirectionTable(*this, "Views", "views", table))
        return;
    const auto& cameraIds = requireColumn<std::int32_t>(table, "CameraID");
    const std::size_t rows = cameraIds.size();
    const std::vector<float>* theta = nullptr;
    const std::vector<float>* phi = nullptr;
    if (!findAngles(table, rows, theta, phi, "Views"))
        return;
    const auto rotation = optionalColumn<float>(table, "Rotation", rows);
    out.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i)
        out.push_back({ cameraIds[i], rotation[i], (*theta)[i], (*phi)[i] });
}

// Can differ from the number of records getLights gives, which follows the length of "LampID" and
// drops to zero when the angles are rejected.
std::uint64_t LumfRepresentationNode::getNumLights() const
{
    return countDirections(*this, "Lights", "lights");
}

std::uint64_t LumfRepresentationNode::getNumViews() const
{
    return countDirections(*this, "Views", "views");
}

} // namespace lumf
