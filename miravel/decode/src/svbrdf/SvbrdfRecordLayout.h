#pragma once

#include <miravel/decode/SvbrdfModel.h>

#include <cstddef>
#include <utility>

namespace MIRAVEL::brdf {

/// Where each part of a model's per-texel record lies. A fill and the
/// evaluation that reads it take one layout, so the model's counts (virtual
/// calls) are asked once per sample rather than once per use.
struct SvbrdfRecordLayout {
    static constexpr int absent = -1;

    int specularLobe = 0;
    int fresnel = 0;
    int diffuseColor = 0;
    int specularColor = 0;
    int sheenColor = absent;
    int sheenLobe = absent;
    int transmissionColor = 0;
    int clearcoatColor = absent;
    int clearcoatLobe = absent;
    int specularLobeCount = 0;
    int gaussianLobeCount = 0;
    int fresnelCount = 0;
    int sheenLobeCount = 0;
    /// Floats of the whole record; 0 without a BRDF model.
    std::size_t floats = 0;

    svbrdf::ParameterRecordView at(float* record) const;
};

SvbrdfRecordLayout makeSvbrdfRecordLayout(const LambertBasedBrdfModel<float>* model,
    const ClearCoatTransmissionModel* coatTransmissionModel,
    const ClearCoatReflectionModel* coatReflectionModel, int channels);

/// The fill of `prepareEvaluationRecord` into a record of `view`'s layout,
/// with the colour reads already taken. Needs a BRDF model.
void fillSvbrdfRecord(const svbrdf& model, const svbrdf::ColorReads& colors,
    const svbrdf::ParameterRecordView& view, float* record,
    const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
    bool bilinear, bool withCoat, bool initializeOnlyUsed);

} // namespace MIRAVEL::brdf
