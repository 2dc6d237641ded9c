/*
 * Stores a scattered-data interpolator in a file node and restores it, so that a table need not be
 * built again. Cells, weights, rows and samples are kept as flat one-dimensional arrays beside two
 * scalar settings, and the reader regroups them into structures. Writer and reader must agree on
 * the dataset names and on the grouping: three values per cell and per row, two per sample.
 */
#include <lumf/loaders/HemisphereLutNodeIo.h>

#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <algorithm>
#include <string>

namespace lumf {

using MIRAVEL::utils::ScatteredDataInterpolator;

namespace {

// Asks for exactly one value; on false the callers fall back to their own default.
bool readScalar(const LumfBaseNode& node, const char* name, std::int32_t& value)
{
    return node.readData(name, &value, 1, H5T_NATIVE_INT32);
}

// Rank 0 without dimensions stores a true scalar, not an array of one element.
void writeScalar(LumfBaseNode& node, const char* name, std::int32_t value)
{
    node.writeData(name, &value, H5T_NATIVE_INT32, sizeof value, 0, nullptr);
    node.clearDataType(name);
    node.setDataFlags(name, 1);
}

// `memoryType` must describe T, since the element size passed along is sizeof(T).
template <typename T>
void writeArray(
    LumfBaseNode& node, const char* name, const std::vector<T>& values, hid_t memoryType)
{
    // An empty array is stored as no dataset at all, so one left from an earlier write does not
    // survive beside newer data.
    if (values.empty()) {
        node.removeData(name);
        return;
    }
    const std::uint64_t length = values.size();
    node.writeData(name, values.data(), memoryType, sizeof(T), 1, &length);
    node.clearDataType(name);
}

/// Sample indices decoders later index their data with.
bool indicesAddress(const std::vector<std::int32_t>& indices, std::size_t sampleCount)
{
    // With 4 samples the indices 0 to 3 pass, while 4 and -1 fail.
    return std::all_of(indices.begin(), indices.end(),
        [&](std::int32_t index) { return index >= 0 && std::size_t(index) < sampleCount; });
}

} // namespace

// The two settings are set whenever there is a node. Cells, rows and resolution change only when
// indices, weights and lines are present and consistent, so a caller can meet settings or samples
// without cells.
void readHemisphereLut(const LumfBaseNode* node, ScatteredDataInterpolator& table)
{
    if (!node)
        return;
    std::int32_t value = 0;
    table.interpolationToZero = readScalar(*node, "InterpolationToZero", value) && value > 0;
    value = 0;
    table.interpolationType = readScalar(*node, "InterpolationType", value) ? value : 0;

    std::vector<std::int32_t> indices, lines;
    std::vector<float> weights;
    node->readIntVector("Indices", indices);
    // The rank is checked before the buffer is sized, and a failed read empties the buffer so that
    // the completeness test below fails.
    if (node->getDataRank("Weights") == 1) {
        weights.resize(node->getDataSize("Weights"));
        if (!node->readFloatData("Weights", weights.data(), weights.size()))
            weights.clear();
    }
    node->readIntVector("Lines", lines);

    // Samples first: the cells are checked against them.
    const std::uint64_t sampleValues = node->getDataSize("Samples");
    // Samples are stored as u, v pairs, so at least two values are needed; of 5 values the first
    // four make 2 samples and the last is dropped.
    if (sampleValues > 1) {
        std::vector<float> flat(sampleValues);
        if (node->readFloatData("Samples", flat.data(), flat.size())) {
            table.samples.resize(flat.size() / 2);
            for (std::size_t k = 0; k < table.samples.size(); ++k)
                table.samples[k] = { flat[2 * k], flat[2 * k + 1] };
        }
    }

    const bool complete = !indices.empty() && !weights.empty() && !lines.empty()
        && indices.size() == weights.size();
    if (!complete || (!table.samples.empty() && !indicesAddress(indices, table.samples.size())))
        return;
    // Index and weight arrays run in parallel, three entries per cell: 12 entries give 4 cells,
    // and cell 1 takes entries 3 to 5.
    table.cells.resize(indices.size() / 3);
    for (std::size_t k = 0; k < table.cells.size(); ++k)
        table.cells[k] = { { indices[3 * k], indices[3 * k + 1], indices[3 * k + 2] },
            { weights[3 * k], weights[3 * k + 1], weights[3 * k + 2] } };
    table.rows.resize(lines.size() / 3);
    for (std::size_t k = 0; k < table.rows.size(); ++k)
        table.rows[k] = { lines[3 * k], lines[3 * k + 1], lines[3 * k + 2] };
    // The resolution is not stored; it follows from the number of rows.
    table.resolution = static_cast<std::int32_t>(table.rows.size());
}

void writeHemisphereLut(const ScatteredDataInterpolator& table, LumfBaseNode* node)
{
    if (!node)
        return;
    writeScalar(*node, "InterpolationToZero", table.interpolationToZero ? 1 : 0);
    writeScalar(*node, "InterpolationType", table.interpolationType);
    std::vector<std::int32_t> indices, lines;
    std::vector<float> weights;
    table.toArrays(indices, weights, lines);
    writeArray(*node, "Indices", indices, H5T_NATIVE_INT32);
    writeArray(*node, "Weights", weights, H5T_NATIVE_FLOAT);
    writeArray(*node, "Lines", lines, H5T_NATIVE_INT32);
    if (!table.samples.empty()) {
        // Interleaved as the reader expects: samples (a, b) and (c, d) become a, b, c, d.
        std::vector<float> flat;
        flat.reserve(2 * table.samples.size());
        for (const ScatteredDataInterpolator::Sample& sample : table.samples) {
            flat.push_back(sample.u);
            flat.push_back(sample.v);
        }
        writeArray(*node, "Samples", flat, H5T_NATIVE_FLOAT);
    }
}

} // namespace lumf
