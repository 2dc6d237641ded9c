// What the CPU decoder base adds around a decoder's evaluation: the BRDF
// table at the base resolution (16 x 16 x 32 x 16 directions, 64 samples:
// 8,388,608 evaluations) and a 1024 x 1024 preview, each against as many
// direct calls of the decoder's own evaluation. Prints evaluations per second
// and the ratio of the times (target: at most 1.05).
//
// The direct calls are bound statically, past the decoder interface, on
// directions of the upper hemisphere (the preview's own, taken in turn from a
// table) that change with every call, so each evaluates in full: a loop that
// inlined the evaluation on directions of a fixed height would let the
// compiler fold both shadowing terms away. The preview is also compared with
// two loops of equal work: the same pixels' directions and texture
// coordinates computed as the preview must (normalised in double) with one
// interface call each, and the interface calls alone on those directions
// computed beforehand.
#include <miravel/decode/CPUDecoder.h>

#include <lumf/resource/ColorSpec.h>

#include <BenchTiming.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using MIRAVEL::decode::BrdfTable;
using MIRAVEL::decode::CPUDecoder;
using MIRAVEL::decode::CPUDecoderInterface;
using MIRAVEL::decode::StridedRange;

/// Isotropic GGX with Smith shadowing, Schlick Fresnel (F0 0.04) and a
/// Lambert term, the same value in every channel.
inline float ggx(const float* light, const float* view)
{
    constexpr float alpha2 = 0.09f;
    constexpr float pi = 3.14159265f;
    if (light[2] <= 0.0f || view[2] <= 0.0f)
        return 0.0f;
    float h[3] = { light[0] + view[0], light[1] + view[1], light[2] + view[2] };
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (float& c : h)
        c /= length;
    const float nh = h[2];
    const float vh = view[0] * h[0] + view[1] * h[1] + view[2] * h[2];
    const float d
        = alpha2 / (pi * (nh * nh * (alpha2 - 1.0f) + 1.0f) * (nh * nh * (alpha2 - 1.0f) + 1.0f));
    const auto g1
        = [](float c) { return 2.0f * c / (c + std::sqrt(alpha2 + (1.0f - alpha2) * c * c)); };
    const float f = 0.04f + 0.96f * std::pow(1.0f - vh, 5.0f);
    return 0.5f / pi + d * g1(light[2]) * g1(view[2]) * f / (4.0f * light[2] * view[2]);
}

class GgxDecoder final : public CPUDecoder {
public:
    GgxDecoder()
    {
        const std::int32_t pixels[2] = { 1024, 1024 };
        const float mm[2] = { 50.0f, 50.0f };
        initialize(pixels, mm, lumf::resource::ColorSpec::sRGB_E(),
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
    }
    // Out of line and outside the optimiser's view of its callers, as the
    // base meets every decoder's evaluation: the direct loop and the peers
    // then call the same code, not a copy specialised for their arguments.
    [[gnu::noipa]] void evaluateBrdf(float* values, float* alpha, const float* light,
        const float* view, const float*, const float*) const override
    {
        const float value = ggx(light, view);
        values[0] = values[1] = values[2] = value;
        if (alpha)
            *alpha = 1.0f;
    }
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode*) const override
    {
        return false;
    }
};

/// `count` direct calls of the decoder's evaluation, in turn on each of
/// `lights` (three floats a direction) seen from straight above, with no
/// more work around each call than keeping its value.
float direct(const GgxDecoder& decoder, std::size_t count, const std::vector<float>& lights)
{
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    const float* const end = lights.data() + lights.size();
    float sum = 0.0f;
    float values[3];
    float alpha = 1.0f;
    for (const float* light = lights.data(); count > 0; --count) {
        decoder.GgxDecoder::evaluateBrdf(values, &alpha, light, view, nullptr, nullptr);
        sum += values[0];
        light += 3;
        if (light == end)
            light = lights.data();
    }
    return sum;
}

/// A square preview's lamp directions and texture coordinates, for a decoder
/// of the physical size it is shown at and of its own origin: what the
/// preview computes for each pixel, written out plainly. `use` receives the
/// light and the uv of each pixel in order.
template <typename Use> void forEachPreviewPixel(int side, Use&& use)
{
    for (int i = 0; i < side; ++i) {
        const double t = (i + 0.5) / side;
        const double y = 1.0 - 2.0 * t;
        for (int j = 0; j < side; ++j) {
            const double s = (j + 0.5) / side;
            const double x = 2.0 * s - 1.0;
            const double length = std::sqrt(x * x + y * y + 1.0);
            const float light[3] = { static_cast<float>(-x / length),
                static_cast<float>(-y / length), static_cast<float>(1.0 / length) };
            const float uv[2] = { static_cast<float>(s), static_cast<float>(t) };
            use(light, uv);
        }
    }
}

/// The preview's work without the base: its pixels' directions computed as
/// it must and one call through the decoder interface each.
void previewByHand(const CPUDecoderInterface& decoder, int side, float* pixels)
{
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    forEachPreviewPixel(side, [&](const float* light, const float* uv) {
        float alpha = 1.0f;
        decoder.evaluateBrdf(pixels, &alpha, light, view, uv, nullptr);
        pixels += 3;
    });
}

/// The preview's interface calls alone, on `lights` and `uvs` (three and two
/// floats a pixel) computed beforehand.
void evaluationsAlone(const CPUDecoderInterface& decoder, const std::vector<float>& lights,
    const std::vector<float>& uvs, float* pixels)
{
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    for (std::size_t k = 0; k < uvs.size() / 2; ++k) {
        float alpha = 1.0f;
        decoder.evaluateBrdf(pixels + 3 * k, &alpha, &lights[3 * k], view, &uvs[2 * k], nullptr);
    }
}

void report(const char* name, std::size_t evaluations, double decoderSeconds, double directSeconds)
{
    std::printf("%-28s %10zu evaluations  decoder %8.3g /s  direct %8.3g /s  ratio %.3f\n", name,
        evaluations, double(evaluations) / decoderSeconds, double(evaluations) / directSeconds,
        decoderSeconds / directSeconds);
}

} // namespace

int main()
{
    const GgxDecoder decoder;
    volatile float sink = 0.0f;

    // The directions of the direct calls: those of a 64 x 64 preview, a
    // table small enough to stay in the cache.
    std::vector<float> directLights;
    forEachPreviewPixel(64, [&](const float* light, const float*) {
        directLights.insert(directLights.end(), light, light + 3);
    });

    constexpr std::size_t tableEvaluations = 16 * 16 * 32 * 16 * 64;
    BrdfTable table;
    const auto [tableSeconds, tableDirect] = ov::bench::bestOfAlternating(
        3,
        [&] {
            std::mt19937 engine(1);
            decoder.generateBrdfTable(table, engine);
            sink = table.values[31 * 256];
        },
        [&] { sink = direct(decoder, tableEvaluations, directLights); });
    report("BRDF table 512 x 256 x 64", tableEvaluations, tableSeconds, tableDirect);

    constexpr int side = 1024;
    // A preview takes a few tens of milliseconds, short enough for the best
    // of many runs to stay clear of a busy machine's noise.
    constexpr int previewRepetitions = 15;
    std::vector<float> pixels(std::size_t(side) * side * 3);
    const int size[2] = { side, side };
    const float sizeMM[2] = { 50.0f, 50.0f };
    const auto preview = [&] {
        decoder.computePreviewImage({ pixels.data(), 3 }, StridedRange(), StridedRange(), size,
            sizeMM, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
        sink = pixels[12345];
    };
    const auto [previewSeconds, previewDirect] = ov::bench::bestOfAlternating(previewRepetitions,
        preview, [&] { sink = direct(decoder, std::size_t(side) * side, directLights); });
    report("preview 1024 x 1024", std::size_t(side) * side, previewSeconds, previewDirect);

    // The decoder only through its interface, as the base holds it.
    const CPUDecoderInterface& interface = decoder;
    std::vector<float> peerPixels(pixels.size());
    const auto [againstHand, byHand]
        = ov::bench::bestOfAlternating(previewRepetitions, preview, [&] {
              previewByHand(interface, side, peerPixels.data());
              sink = peerPixels[12345];
          });
    if (peerPixels != pixels)
        std::printf("the preview by hand differs from the decoder's\n");
    report("preview vs same work by hand", std::size_t(side) * side, againstHand, byHand);

    std::vector<float> lights;
    std::vector<float> uvs;
    forEachPreviewPixel(side, [&](const float* light, const float* uv) {
        lights.insert(lights.end(), light, light + 3);
        uvs.insert(uvs.end(), uv, uv + 2);
    });
    const auto [againstAlone, alone]
        = ov::bench::bestOfAlternating(previewRepetitions, preview, [&] {
              evaluationsAlone(interface, lights, uvs, peerPixels.data());
              sink = peerPixels[12345];
          });
    report("preview vs evaluations alone", std::size_t(side) * side, againstAlone, alone);
    (void)sink;
    return 0;
}
