/*
 * Fills a preview image by calling evaluate once per texel under one fixed view and light, and
 * keeps the BRDF sampler in the metadata.
 */
#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/ImageSize.h>

#include <cstddef>
#include <utility>

namespace MIRAVEL::legacy::btfdecode {

void DecodeWrapper::computePreviewImage(
    const float* view, const float* light, ov::Image<float>& image) const
{
    const unsigned columns = width();
    const unsigned rows = height();
    image.resize(dimensionsOf(columns, rows, 1, 3));
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j) {
            // Row and column are divided by the image size, so positions start at 0: column 3 of 4
            // gives 0.75.
            const float position[2] = { float(j) / float(columns), float(i) / float(rows) };
            evaluate(image.texel(j, i, 0), nullptr, view, light, position, false, 2);
        }
}

void DecodeWrapper::setSampler(std::shared_ptr<utils::FactorizedBRDFSampler> sampler)
{
    metaData().brdfSampler = std::move(sampler);
}

std::shared_ptr<utils::FactorizedBRDFSampler> DecodeWrapper::sampler()
{
    return metaData().brdfSampler;
}

} // namespace MIRAVEL::legacy::btfdecode
