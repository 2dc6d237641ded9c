#pragma once

#include <miravel/legacy/BtfReaderBase.h>

#include <algorithm>
#include <cstdint>

namespace MIRAVEL::legacy::btfdecode {

/// Blends the three bands of the view and light vertex pairs by their
/// weights, skipping vertices outside the tables, squares the luminance of
/// colour model 3 into all bands, converts to RGB and clamps at 0; the
/// factorised readers differ only in `fetchBands(view, light, yuv)`.
template <typename FetchBands>
void blendVertexPairs(const int viewIndices[3], const float viewWeights[3], std::uint64_t viewCount,
    const int lightIndices[3], const float lightWeights[3], std::uint64_t lightCount,
    std::uint32_t colourModel, float colourOut[3], FetchBands fetchBands)
{
    float sum[3] = { 0.0f, 0.0f, 0.0f };
    for (int a = 0; a < 3; ++a) {
        if (viewIndices[a] < 0 || std::uint64_t(viewIndices[a]) >= viewCount)
            continue;
        float viewSum[3] = { 0.0f, 0.0f, 0.0f };
        for (int b = 0; b < 3; ++b) {
            if (lightIndices[b] < 0 || std::uint64_t(lightIndices[b]) >= lightCount)
                continue;
            float yuv[3];
            fetchBands(std::uint64_t(viewIndices[a]), std::uint64_t(lightIndices[b]), yuv);
            if (colourModel == 3) {
                const float y2 = yuv[0] * yuv[0];
                yuv[0] = y2;
                yuv[1] *= y2;
                yuv[2] *= y2;
            }
            for (int band = 0; band < 3; ++band)
                viewSum[band] += lightWeights[b] * yuv[band];
        }
        for (int band = 0; band < 3; ++band)
            sum[band] += viewWeights[a] * viewSum[band];
    }
    yuvToRgb(sum, colourModel, colourOut);
    for (int i = 0; i < 3; ++i)
        colourOut[i] = std::max(colourOut[i], 0.0f);
}

} // namespace MIRAVEL::legacy::btfdecode
