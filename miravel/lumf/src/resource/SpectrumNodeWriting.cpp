#include <lumf/resource/SpectrumNodeWriting.h>

#include <lumf/node/ColorSpecNodes.h>

#include <cstdint>

namespace lumf {

bool writeSpectrumArrayToNode(LumfBaseNode& node, const ov::SpectrumArray& array)
{
    // Each dataset takes its extents from its own buffer: an array whose
    // wavelength count disagrees with its columns must not make a write read
    // past the end of the values (the reader rejects such a pair anyway).
    const std::uint64_t wavelengthCount = std::uint64_t(array.wavelengths.size());
    const std::uint64_t dims[2]
        = { std::uint64_t(array.values.rows()), std::uint64_t(array.values.cols()) };
    const bool wavelengthsWritten
        = writeFloatArray(node, "Wavelengths", array.wavelengths.data(), 1, &wavelengthCount);
    const bool dataWritten = writeFloatArray(node, "Data", array.values.data(), 2, dims);
    return wavelengthsWritten && dataWritten;
}

} // namespace lumf
