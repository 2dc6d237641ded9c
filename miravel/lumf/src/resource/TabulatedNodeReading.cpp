#include "InlineTableData.h"
#include "LumfLog.h"
#include "RepresentationReadingSupport.h"
#include <lumf/MaterialFileError.h>

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ModelAttributeReaders.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

// The readers of the measured-table representations. Current files keep the
// table as the resource operator "Data"; older ones inline it as a dataset
// "Data" of the representation node, which is turned into a resource of the
// same shape so that decoders see no difference.

namespace lumf::resource {

namespace {

/// "PatchesLookupTable" of a current-form flakes BTF: its extents (0 x 0
/// unless it is two-dimensional) and its entries, zeros where the read
/// cannot supply them.
struct PatchLookupTable {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::vector<std::int32_t> entries;
};

PatchLookupTable readPatchLookupTable(const LumfBaseNode& node)
{
    const std::string name = "PatchesLookupTable";
    PatchLookupTable table;
    std::uint64_t extents[2] = { 0, 0 };
    if (!node.getDataDimensions(name, 2, extents))
        return table;
    const std::uint64_t count = checkedExtentProduct({ extents[0], extents[1] });
    if (count != node.getDataSize(name))
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Invalid size parameters");
    table.rows = extents[0];
    table.columns = extents[1];
    table.entries.assign(count, 0);
    if (count != 0 && !node.readIntData(name, table.entries.data(), count))
        std::fill(table.entries.begin(), table.entries.end(), 0);
    return table;
}

/// Decoders index the components with the entries, so an entry that
/// names no component marks an empty cell instead.
void clampToComponents(std::vector<std::int32_t>& entries, std::size_t componentCount)
{
    std::size_t replaced = 0;
    for (std::int32_t& entry : entries) {
        if (entry < -1 || (entry >= 0 && std::size_t(entry) >= componentCount)) {
            entry = -1;
            ++replaced;
        }
    }
    if (replaced != 0) {
        LUMF_LOG(warning) << "PatchesLookupTable: " << replaced << " entries name no patch of the "
                          << componentCount << " stored; they read as empty cells.";
    }
}

std::size_t countComponents(const LumfResourceItem* item)
{
    if (!item)
        return 0;
    const ResourcePtr resource
        = item->isLookupLeaf() ? item->getResource() : item->computeResource();
    return resource ? resource->components.size() : 0;
}

std::int32_t toIntParameter(std::uint64_t extent)
{
    if (extent > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Invalid size parameters");
    return std::int32_t(extent);
}

} // namespace

bool LumfRepresentationItem::readTabulatedBrdfNode(
    const LumfTabulatedBrdfNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    setEntryParameter(*this, "Type", readTabulationTypeDataset(*node));
    if (readResource(*this, *node, TabulatedBrdfData, cache))
        return true;
    if (ResourcePtr table = readInlineTabulatedBrdf(*node))
        setResourceItem(TabulatedBrdfData, LumfResourceItem::create(table));
    return true;
}

bool LumfRepresentationItem::readFlakesBtfNode(const LumfFlakesBtfNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    setEntryParameter(*this, "Type", readTabulationTypeDataset(*node));
    ParameterMap& values = getParameters();
    values["NumThetaF"] = readIntDataset(*node, "NumThetaF", 0);
    values["NumThetaI"] = readIntDataset(*node, "NumThetaI", 0);

    if (const LumfResourceOperatorNode* dataNode = findResourceOperatorNode(*node, FlakesBtfData)) {
        PatchLookupTable table = readPatchLookupTable(*node);
        values["MaxThetaI"] = toIntParameter(table.rows);
        values["MaxThetaF"] = toIntParameter(table.columns);
        values["PatchesLookupTable"] = table.entries;
        const LumfResourceItem* data = setResourceFromNode(FlakesBtfData, dataNode, cache);
        clampToComponents(table.entries, countComponents(data));
        getParameters()["PatchesLookupTable"] = std::move(table.entries);
        return true;
    }

    std::optional<FlakePatches> patches = readInlineFlakePatches(*node);
    if (!patches)
        return true;
    values["MaxThetaI"] = toIntParameter(patches->incidenceCount);
    values["MaxThetaF"] = toIntParameter(patches->flakeCount);
    values["PatchesLookupTable"] = std::move(patches->lookup);
    setResourceItem(FlakesBtfData, LumfResourceItem::create(patches->resource));
    return true;
}

} // namespace lumf::resource
