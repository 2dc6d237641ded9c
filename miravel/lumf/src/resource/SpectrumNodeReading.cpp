#include <lumf/node/LumfBaseNode.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <ov/color/WavelengthGrid.h>

#include <cstdint>

namespace lumf {

namespace {

// A wavelength list that does not hold exactly one entry per sample would be
// read past its end or leave samples without a wavelength, and one that does
// not strictly ascend cannot be interpolated: either gives none.
std::vector<float> readWavelengths(const LumfBaseNode& node, std::uint64_t count)
{
    std::vector<float> wavelengths(count);
    if (node.getDataSize("Wavelengths") != count
        || !node.readFloatData("Wavelengths", wavelengths.data(), count)
        || !ov::isStrictlyAscending(wavelengths))
        return {};
    return wavelengths;
}

} // namespace

ov::Spectrum readSpectrumFromNode(const LumfBaseNode* node)
{
    ov::Spectrum spectrum;
    if (!node)
        return spectrum;
    const std::uint64_t count = node->getDataSize("Data");
    if (count == 0)
        return spectrum;
    spectrum.values.assign(count, 0.0f);
    if (!node->readFloatData("Data", spectrum.values.data(), count))
        return {};
    spectrum.wavelengths = readWavelengths(*node, count);
    if (spectrum.wavelengths.empty())
        return {};
    return spectrum;
}

ov::SpectrumArray readSpectrumArrayFromNode(const LumfBaseNode* node)
{
    ov::SpectrumArray array;
    std::uint64_t dims[2] = {};
    if (!node || node->getDataRank("Data") != 2 || !node->getDataDimensions("Data", 2, dims)
        || dims[0] == 0 || dims[1] == 0)
        return array;
    const auto rows = Eigen::Index(dims[0]);
    const auto columns = Eigen::Index(dims[1]);
    array.values.resize(rows, columns);
    if (!node->readFloatData("Data", array.values.data(), dims[0] * dims[1]))
        return {};
    const std::vector<float> wavelengths = readWavelengths(*node, dims[1]);
    if (wavelengths.empty())
        return {};
    array.wavelengths = Eigen::Map<const ov::VectorXf>(wavelengths.data(), columns);
    return array;
}

} // namespace lumf
