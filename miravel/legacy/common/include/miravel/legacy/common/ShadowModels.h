#pragma once

#include <ov/image/Half.h>

namespace ov {
template <typename T> class Image;
} // namespace ov

namespace MIRAVEL::legacy::btfdecode {

/// A per-texel term of a legacy SVBRDF that darkens the BRDF value with the
/// light direction, for the self-shadowing the analytic models lack.
///
/// Arguments of `apply`: `out` holds the BRDF value of `n` channels and is
/// added to; `light` is the light direction in the local frame;
/// `shadowParameters` are the texel's shadow parameters and `parameters` its
/// full parameter vector, whose colour is read from element 3 on.
///
/// `buildTexture` hands the tables to the GPU: `width` x `height` texels
/// whose shadow parameters start at `firstShadowParameters` and lie `stride`
/// floats apart (row after row). Models without a table release the image.
/// Thread safety: immutable after construction.
class SVBRDFShadowModel {
public:
    virtual ~SVBRDFShadowModel() = default;
    virtual void apply(float* out, int n, const float* light, const float* shadowParameters,
        const float* parameters) const = 0;
    virtual int numParameters() const = 0;
    virtual void buildTexture(int width, int height, ov::Image<Imath::half>& image,
        const float* firstShadowParameters, int stride) const = 0;
};

/// A quadratic polynomial in the light's x and y that only ever darkens.
class PTMShadowModel final : public SVBRDFShadowModel {
public:
    void apply(float* out, int n, const float* light, const float* shadowParameters,
        const float* parameters) const override;
    int numParameters() const override { return 6; }
    void buildTexture(int width, int height, ov::Image<Imath::half>& image,
        const float* firstShadowParameters, int stride) const override;
};

/// Cosine lobes whose parameters are carried but do not change the value.
class CosLobesShadowModel final : public SVBRDFShadowModel {
public:
    /// Throws ov::ErrorOf<std::invalid_argument> for a negative count.
    explicit CosLobesShadowModel(int lobes);
    void apply(float* out, int n, const float* light, const float* shadowParameters,
        const float* parameters) const override;
    int numParameters() const override { return m_lobes * 4; }
    void buildTexture(int width, int height, ov::Image<Imath::half>& image,
        const float* firstShadowParameters, int stride) const override;

private:
    int m_lobes;
};

/// A res × res table over the hemisphere of light directions in parabolic
/// coordinates, read bilinearly. On the GPU the tables of all texels lie
/// side by side in one image of (width · res) × (height · res) pixels, texel
/// (c, r) holding its table at (c · res, r · res), row i of the table at
/// pixel row r · res + i.
class ExplicitShadowModelBase {
public:
    /// Four cells (column + res · row) and their weights.
    struct Lookup {
        int cell[4];
        float weight[4];
    };
    /// The cells around `light`, clamped to the table's border.
    Lookup lookup(const float* light) const;
    int resolution() const { return m_res; }

protected:
    /// Throws ov::ErrorOf<std::invalid_argument> for a resolution below 1.
    explicit ExplicitShadowModelBase(int res);

private:
    int m_res;
};

/// One table shared by every channel.
class ExplicitShadowModelDiffuse final : public ExplicitShadowModelBase, public SVBRDFShadowModel {
public:
    explicit ExplicitShadowModelDiffuse(int res);
    void apply(float* out, int n, const float* light, const float* shadowParameters,
        const float* parameters) const override;
    int numParameters() const override { return resolution() * resolution(); }
    /// Writes the tables into a one-channel image.
    void buildTexture(int width, int height, ov::Image<Imath::half>& image,
        const float* firstShadowParameters, int stride) const override;
};

/// One table per channel, channel fastest.
class ExplicitShadowModelColor final : public ExplicitShadowModelBase, public SVBRDFShadowModel {
public:
    /// Throws ov::ErrorOf<std::invalid_argument> for fewer than one channel.
    ExplicitShadowModelColor(int res, int channels);
    void apply(float* out, int n, const float* light, const float* shadowParameters,
        const float* parameters) const override;
    int numParameters() const override { return resolution() * resolution() * m_channels; }
    /// Writes the tables into an image of the model's channels.
    void buildTexture(int width, int height, ov::Image<Imath::half>& image,
        const float* firstShadowParameters, int stride) const override;
    int channelCount() const { return m_channels; }

private:
    int m_channels;
};

} // namespace MIRAVEL::legacy::btfdecode
