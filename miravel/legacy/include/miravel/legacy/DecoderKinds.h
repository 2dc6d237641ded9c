#pragma once

#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/SvbrdfDecoder.h>
#include <miravel/utils/NonNegativeFactorization.h>

namespace MIRAVEL::legacy::btfdecode {

/// The legacy car-paint decoder as the sampler code sees it: its paint model
/// fills the luminance table of the sampler itself instead of being sampled
/// through evaluateDirections. The car-paint reader's decoder completes it.
class CarPaintDecoder : public DecodeWrapper {
public:
    /// Fills `table` (nThetaIn x nPhiIn rows, nThetaOut x nPhiOut columns,
    /// the layout of computeAverageBrdfTable) from the paint model.
    virtual void buildSamplerTable(utils::FloatTable& table, int nThetaOut, int nPhiOut,
        int nThetaIn, int nPhiIn, bool halfVector)
        = 0;
};

} // namespace MIRAVEL::legacy::btfdecode
