#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <lumf/ImageOrigin.h>
#include <lumf/LumfFile.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumf {
class LumfRepresentationNode;
}

namespace MIRAVEL::decode::test {

/// The two row orders of the pictures the decoders fill.
inline const lumf::ImageOrigin topLeft(lumf::ImageOrigin::TOP_LEFT);
inline const lumf::ImageOrigin bottomLeft(lumf::ImageOrigin::BOTTOM_LEFT);

/// The light and view the decoders are evaluated at: oblique, on either side
/// of the normal.
inline const float evaluationLight[3] = { 0.3f, 0.1f, 0.9486833f };
inline const float evaluationView[3] = { -0.5f, 0.2f, 0.8426150f };

/// How a mock's load ends.
enum class LoadOutcome { succeed, fail, throwError };

/// A CPU decoder that evaluates to something the tests can predict: its
/// light vector (in the first three channels) or 1 in every channel. It
/// records the directions of its last evaluation and counts the live mocks,
/// so that a test sees whether a creation function destroyed one.
class MockCpuDecoder final : public CPUDecoder {
public:
    enum class Answer { lightVector, ones };

    MockCpuDecoder();
    ~MockCpuDecoder() override;

    static int liveCount();
    /// Mocks constructed so far.
    static int madeCount();
    /// What the next mock's load does (its base load runs first).
    static LoadOutcome nextOutcome;
    static CPUDecoderInterface* make() { return new MockCpuDecoder(); }

    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override
    {
        return node != nullptr;
    }
    bool supportsRepresentationItem() const override { return true; }
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

    /// Loads without a node: the sizes, the target and the origin.
    bool setUp(const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        std::int32_t width = 0, std::int32_t height = 0, float widthMM = 0, float heightMM = 0);

    Answer answer = Answer::lightVector;
    /// The alpha every evaluation writes.
    float alphaValue = 0.5f;
    /// Whether evaluations record their uv (off for the large tables).
    bool recordUvs = true;
    bool alpha = false;
    bool transmission = false;
    bool hasAlpha() const override { return alpha; }
    bool hasTransmission() const override { return transmission; }
    std::int64_t evaluateTransmission(
        float* values, const float* view, const float* uv, const float* record) const override;

    mutable std::array<float, 3> lastLight {};
    mutable std::array<float, 3> lastView {};
    mutable std::vector<std::array<float, 2>> uvs;
    /// Where each evaluation with a recorded uv wrote its values.
    mutable std::vector<const float*> evaluatedValues;
    LoadOutcome outcome;
};

/// A texture decoder of the class SVBRDF whose records and shader target the
/// tests set directly; counts live mocks like `MockCpuDecoder`.
class MockTextureDecoder final : public TextureDecoder {
public:
    MockTextureDecoder();
    ~MockTextureDecoder() override;

    static int liveCount();
    static int madeCount();
    static LoadOutcome nextOutcome;
    static TextureDecoderInterface* make() { return new MockTextureDecoder(); }

    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::SVBRDF);
    }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;

    void setShaderTarget(int target) { m_shaderTarget = target; }
    std::vector<TextureRecord>& records() { return m_textures; }
    UniformMap& uniforms() { return m_uniforms; }
    bool setUp(const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin);

    LoadOutcome outcome;
};

/// The file tests/make_decoder_fixture.py writes at build time, read-only.
class DecoderFixture {
public:
    DecoderFixture();
    /// Representation `index` of the material "decoders".
    lumf::LumfRepresentationNode* representation(std::size_t index);

private:
    std::unique_ptr<lumf::LumfFile> m_file;
};

/// The values of section `name` of the reference file that
/// tests/decoder_reference.py writes at build time.
std::vector<float> referenceSection(const std::string& name);

} // namespace MIRAVEL::decode::test
