/*
 * Supplies the decoder tests with mock decoders, nodes from a fixture file and stored reference
 * values. A mock runs the real base load and then lets the outcome it copied at construction
 * decide whether to succeed, fail or throw. Counters shared by all mocks of a kind record how many
 * were made and how many still live, so tests can follow decoders that they never get to hold.
 */
#include "DecoderTestSupport.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace MIRAVEL::decode::test {

namespace {

int liveCpuMocks = 0;
int liveTextureMocks = 0;
int madeCpuMocks = 0;
int madeTextureMocks = 0;

bool finishLoad(bool baseLoaded, LoadOutcome outcome)
{
    // Checked first, so a mock set to throw does so even when the base load has refused. Otherwise
    // the base load and the chosen outcome both have to be good for a true result.
    if (outcome == LoadOutcome::throwError)
        throw std::runtime_error("mock load failed");
    return baseLoaded && outcome == LoadOutcome::succeed;
}

} // namespace

LoadOutcome MockCpuDecoder::nextOutcome = LoadOutcome::succeed;
LoadOutcome MockTextureDecoder::nextOutcome = LoadOutcome::succeed;

MockCpuDecoder::MockCpuDecoder()
    : outcome(nextOutcome)
{
    ++liveCpuMocks;
    ++madeCpuMocks;
}

MockCpuDecoder::~MockCpuDecoder()
{
    --liveCpuMocks;
}

int MockCpuDecoder::liveCount()
{
    return liveCpuMocks;
}

int MockCpuDecoder::madeCount()
{
    return madeCpuMocks;
}

void MockCpuDecoder::evaluateBrdf(float* values, float* alphaOut, const float* light,
    const float* view, const float* uv, const float*) const
{
    // Unless set to answer ones, the mock echoes light: with five channels and light (0.1, 0.2,
    // 0.9) it writes 0.1, 0.2, 0.9, 0, 0. The buffer needs room for m_channelCount floats.
    for (std::uint64_t c = 0; c < m_channelCount; ++c)
        values[c] = answer == Answer::ones ? 1.0f : (c < 3 ? light[c] : 0.0f);
    if (alphaOut)
        *alphaOut = alphaValue;
    lastLight = { light[0], light[1], light[2] };
    lastView = { view[0], view[1], view[2] };
    // uv is read only here, so it may be null while recordUvs is off. Both lists grow together, so
    // entries at the same index belong to the same call.
    if (recordUvs) {
        uvs.push_back({ uv[0], uv[1] });
        evaluatedValues.push_back(values);
    }
}

std::int64_t MockCpuDecoder::evaluateTransmission(
    float* values, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.25f);
    return static_cast<std::int64_t>(m_channelCount);
}

bool MockCpuDecoder::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    const bool loaded
        = CPUDecoder::createFromRepresentationNode(node, targetSpec, origin, progress);
    return finishLoad(loaded, outcome);
}

// Goes straight to initialize, so the chosen outcome plays no part and no node is needed.
bool MockCpuDecoder::setUp(const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
    std::int32_t width, std::int32_t height, float widthMM, float heightMM)
{
    const std::int32_t sizePixel[2] = { width, height };
    const float sizeMM[2] = { widthMM, heightMM };
    return initialize(sizePixel, sizeMM, targetSpec, origin);
}

MockTextureDecoder::MockTextureDecoder()
    : outcome(nextOutcome)
{
    ++liveTextureMocks;
    ++madeTextureMocks;
}

MockTextureDecoder::~MockTextureDecoder()
{
    --liveTextureMocks;
}

int MockTextureDecoder::liveCount()
{
    return liveTextureMocks;
}

int MockTextureDecoder::madeCount()
{
    return madeTextureMocks;
}

bool MockTextureDecoder::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    const bool loaded = TextureDecoder::loadFromRepresentationNode(
        node, targetSpec, origin, shaderTarget, progress);
    return finishLoad(loaded, outcome);
}

bool MockTextureDecoder::setUp(const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin)
{
    const std::int32_t sizePixel[2] = { 0, 0 };
    const float sizeMM[2] = { 0.0f, 0.0f };
    return initialize(sizePixel, sizeMM, targetSpec, origin);
}

DecoderFixture::DecoderFixture()
    : m_file(std::make_unique<lumf::LumfFile>(DECODE_NODE_FIXTURE, false, true, false))
{
}

// A null materials node, or a child that is not a material node, ends in null, so callers have to
// check the result.
lumf::LumfRepresentationNode* DecoderFixture::representation(std::size_t index)
{
    auto* materials = m_file->getMaterialsNode(false);
    auto* material = materials
        ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild("decoders"))
        : nullptr;
    return material ? lumf::getRepresentation(*material, index) : nullptr;
}

std::vector<float> referenceSection(const std::string& name)
{
    std::ifstream in(DECODE_REFERENCE);
    std::string section;
    std::size_t count = 0;
    // Sections follow one another as a name, a count and that many floats. The values of other
    // sections are read too, since that is how the stream reaches the next name; the first match
    // wins.
    while (in >> section >> count) {
        std::vector<float> values(count);
        for (float& value : values)
            in >> value;
        if (section == name)
            return values;
    }
    // Also reached when the file cannot be opened. ADD_FAILURE does not stop the test, so the
    // caller goes on with an empty vector.
    ADD_FAILURE() << "no section " << name << " in " << DECODE_REFERENCE;
    return {};
}

} // namespace MIRAVEL::decode::test
