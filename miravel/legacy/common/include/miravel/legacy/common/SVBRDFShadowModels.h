#pragma once

#include <ov/image/Half.h>

#include <memory>

namespace ov {
template <typename T> class Image;
} // namespace ov

// The SVBRDF shadow models of the BRDF model family. They share their bodies
// with the legacy SVBRDF decoder's shadow models (ShadowModels.h) but take
// the per-channel weights directly instead of a whole texel, and sit in this
// dependency-free target so that both families use one implementation.
namespace MIRAVEL::brdf {

/// A per-texel darkening of an SVBRDF that depends on the light direction.
///
/// `applyShadow` adds, for each of the `n` channels, the term of the light
/// direction (in the texel frame) to `out`, given the texel's shadow
/// parameters and one weight per channel. `packParameters` hands the texels'
/// tables to the GPU as in the legacy decoder: `width` x `height` texels
/// whose parameters start at `first`, `stride` floats apart; models without
/// a table release the image. Immutable after construction.
class SVBRDFShadowModel {
public:
    virtual ~SVBRDFShadowModel() = default;
    virtual void applyShadow(float* out, int n, const float* light, const float* shadowParameters,
        const float* weights) const = 0;
    virtual int getNumParameters() const = 0;
    virtual void packParameters(int width, int height, ov::Image<Imath::half>& image,
        const float* first, int stride) const = 0;
};

/// A quadratic polynomial in the light's x and y that only ever darkens.
class PTMShadowModel final : public SVBRDFShadowModel {
public:
    void applyShadow(float* out, int n, const float* light, const float* shadowParameters,
        const float* weights) const override;
    int getNumParameters() const override { return 6; }
    void packParameters(int width, int height, ov::Image<Imath::half>& image, const float* first,
        int stride) const override;
};

/// Cosine lobes, four parameters each, carried without effect.
class CosLobesShadowModel final : public SVBRDFShadowModel {
public:
    /// Throws ov::ErrorOf<std::invalid_argument> for a negative count.
    explicit CosLobesShadowModel(int lobes);
    void applyShadow(float* out, int n, const float* light, const float* shadowParameters,
        const float* weights) const override;
    int getNumParameters() const override { return 4 * m_lobes; }
    void packParameters(int width, int height, ov::Image<Imath::half>& image, const float* first,
        int stride) const override;

private:
    int m_lobes;
};

/// An n x n table of light directions in parabolic coordinates per texel,
/// read bilinearly; `channels` values per cell, channel fastest.
class ExplicitShadowModelBase : public SVBRDFShadowModel {
public:
    void applyShadow(float* out, int n, const float* light, const float* shadowParameters,
        const float* weights) const override;
    int getNumParameters() const override { return m_res * m_res * m_channels; }
    void packParameters(int width, int height, ov::Image<Imath::half>& image, const float* first,
        int stride) const override;

protected:
    /// Throws ov::ErrorOf<std::invalid_argument> for a resolution or a
    /// channel count below 1.
    ExplicitShadowModelBase(int res, int channels);

private:
    int m_res;
    int m_channels;
};

/// One table value shared by every channel.
class ExplicitShadowModelDiffuse final : public ExplicitShadowModelBase {
public:
    explicit ExplicitShadowModelDiffuse(int res);
};

/// One table value per channel.
class ExplicitShadowModelColor final : public ExplicitShadowModelBase {
public:
    ExplicitShadowModelColor(int res, int channels);
};

/// The model of an SVBRDF's shadow type code: 1 polynomial, 2 two cosine
/// lobes, 3 a 5 x 5 diffuse table, 4 a 5 x 5 table of 3 channels; null for
/// any other code (no shadow term).
std::shared_ptr<SVBRDFShadowModel> createShadowModel(int typeCode);

} // namespace MIRAVEL::brdf
