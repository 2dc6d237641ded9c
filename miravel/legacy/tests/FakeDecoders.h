/*
 * Gives tests decoders that need no file. A test sets the public fields, hands the object to the
 * code under test, and then reads back what was recorded. The template takes the decoder interface
 * as its base, so one body serves the plain, the SVBRDF and the car paint kind. Recording happens
 * in load, evaluateDirections and the car paint's table request; the other methods return fixed or
 * preset answers.
 */
#pragma once

#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/DecoderKinds.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::legacy::test {

/// A decoder of any kind (Base) that answers from plain fields and records
/// what it is asked. Its colour is grey, `grey` unless `shade` computes it.
template <typename Base> class FakeDecoder : public Base {
public:
    using Shade = float (*)(const float* view, const float* light, const float* position);

    // Returns the preset `loads`, so a test can make the decoder refuse a file. Path and options
    // are kept and progress goes to 1.0 in either case.
    bool load(const std::wstring& path, unsigned options, ov::ProgressListener* progress) override
    {
        loadedPath = path;
        loadOptions = options;
        if (progress)
            progress->setProgress(1.0);
        return loads;
    }
    unsigned height() const override { return 0; }
    unsigned width() const override { return 0; }
    void renderComponents(int counts[3]) const override { counts[0] = counts[1] = counts[2] = 0; }
    const std::string& xmlText() const override { return xml; }
    void setXml(std::string text) override { xml = std::move(text); }
    // Answers with `grey` even when `shade` is set, and records nothing. Its alpha of 1.0 differs
    // from the 0.75 of evaluateDirections, which shows a test which of the two was called.
    void evaluate(float* colourOut, float* alphaOut, const float*, const float*, const float*, bool,
        int) const override
    {
        colourOut[0] = colourOut[1] = colourOut[2] = grey;
        if (alphaOut)
            *alphaOut = 1.0f;
    }
    // Views and lights share one list, so filling `directions` sets both.
    const btfdecode::DecodeWrapper::Directions& viewDirections() const override
    {
        return directions;
    }
    const btfdecode::DecodeWrapper::Directions& lightDirections() const override
    {
        return directions;
    }
    void reserved() override { }
    float sampleDirection(const float*, const float*, const float*, float*) const override
    {
        return 0.0f;
    }
    float pdf(const float*, const float*, const float*) const override { return 0.0f; }
    // Fixed and unrelated to the pixel size of zero; the two values differ, so a swap of width and
    // height is noticed.
    float widthMM() const override { return 12.5f; }
    float heightMM() const override { return 7.25f; }
    common::XmlMetaData& metaData() override { return metadata; }

    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool fast) const override
    {
        // Counts each call, whereas the last* fields keep just the most recent arguments.
        ++evaluations;
        lastView = { view[0], view[1], view[2] };
        lastLight = { light[0], light[1], light[2] };
        lastPosition = { position[0], position[1] };
        lastFast = fast;
        // The list grows by one entry per call, so it is filled on request only.
        if (recordPositions)
            positions.push_back(lastPosition);
        const float value = shade ? shade(view, light, position) : grey;
        colourOut[0] = colourOut[1] = colourOut[2] = value;
        if (alphaOut)
            *alphaOut = 0.75f;
    }

    int numTextures(btfdecode::RenderBackEnd backEnd) const override
    {
        // Just back end 1 has textures, which lets a test tell whether the back end was passed on.
        return backEnd == 1 ? 3 : 0;
    }
    void getTexture(int index, btfdecode::RenderBackEnd backEnd, btfdecode::DecodedTexture& texture,
        btfdecode::UniformMap& uniforms) override
    {
        // Index and back end are both written into the name: index 2 for back end 1 gives
        // "texture2/1".
        texture.name = "texture" + std::to_string(index) + "/" + std::to_string(backEnd);
        uniforms["i_index"] = index;
    }
    void setUniforms(btfdecode::UniformMap& uniforms, btfdecode::RenderBackEnd backEnd) override
    {
        uniforms["f_backEnd"] = float(backEnd);
    }
    std::string shaderCode(btfdecode::RenderBackEnd backEnd) override
    {
        return "// back end " + std::to_string(backEnd);
    }

    common::XmlMetaData metadata;
    std::string xml;
    btfdecode::DecodeWrapper::Directions directions;
    bool loads = true;
    std::wstring loadedPath;
    // Starts at a value other than 0, so that a load with options 0 leaves a trace; `lastFast`
    // starts as true for the same effect.
    unsigned loadOptions = 99;
    float grey = 0.5f;
    Shade shade = nullptr;
    bool recordPositions = false;

    // Mutable because evaluateDirections is const and still has to record.
    mutable std::uint64_t evaluations = 0;
    mutable std::array<float, 3> lastView {};
    mutable std::array<float, 3> lastLight {};
    mutable std::array<float, 2> lastPosition {};
    mutable bool lastFast = true;
    mutable std::vector<std::array<float, 2>> positions;
};

using FakeBtfDecoder = FakeDecoder<btfdecode::DecodeWrapper>;
using FakeSvbrdfDecoder = FakeDecoder<btfdecode::svbrdf>;

/// A car paint whose table is a small positive product of a row and a column
/// profile, which the factorisation settles on quickly; records the request.
class FakeCarPaintDecoder final : public FakeDecoder<btfdecode::CarPaintDecoder> {
public:
    // Fills whatever shape the caller has given the table. Row 8 and column 6, for example, get
    // 1e-3 * 2 * 2 = 0.004; the values run from 0.001 to 0.035 and are never zero.
    void buildSamplerTable(utils::FloatTable& table, int nThetaOut, int nPhiOut, int nThetaIn,
        int nPhiIn, bool halfVector) override
    {
        // The array holds integers, so the flag is stored as 1 or 0.
        requests.push_back({ nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector ? 1 : 0 });
        tableShape = { table.rows, table.columns };
        for (std::uint64_t row = 0; row < table.rows; ++row)
            for (std::uint64_t column = 0; column < table.columns; ++column)
                table(row, column) = 1e-3f * float(1 + row % 7) * float(1 + column % 5);
    }

    std::vector<std::array<int, 5>> requests;
    std::array<std::uint64_t, 2> tableShape {};
};

} // namespace MIRAVEL::legacy::test
