// What the CPU decoder base adds around a decoder's evaluation: the BRDF
// table at the base resolution (16 x 16 x 32 x 16 directions, 64 samples:
// 8,388,608 evaluations) and a 1024 x 1024 preview, each against as many
// direct calls of the same closed-form GGX evaluation. Prints evaluations
// per second and the ratio of the times (target: at most 1.05).
#include <miravel/decode/CPUDecoder.h>

#include <lumf/resource/ColorSpec.h>

#include <BenchTiming.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using MIRAVEL::decode::BrdfTable;
using MIRAVEL::decode::CPUDecoder;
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
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float*, const float*) const override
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

/// `count` direct evaluations over directions that change with every call.
float direct(std::size_t count)
{
    float sum = 0.0f;
    float values[3];
    for (std::size_t k = 0; k < count; ++k) {
        const float t = float(k % 4096) / 4096.0f;
        const float light[3] = { 0.6f * t, 0.3f - 0.2f * t, 0.74f };
        const float view[3] = { -0.2f, 0.1f * t, 0.97f };
        const float value = ggx(light, view);
        values[0] = values[1] = values[2] = value;
        sum += values[k % 3];
    }
    return sum;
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

    constexpr std::size_t tableEvaluations = 16 * 16 * 32 * 16 * 64;
    BrdfTable table;
    const auto [tableSeconds, tableDirect] = ov::bench::bestOfAlternating(
        3,
        [&] {
            std::mt19937 engine(1);
            decoder.generateBrdfTable(table, engine);
            sink = table.values[31 * 256];
        },
        [&] { sink = direct(tableEvaluations); });
    report("BRDF table 512 x 256 x 64", tableEvaluations, tableSeconds, tableDirect);

    constexpr int side = 1024;
    std::vector<float> pixels(std::size_t(side) * side * 3);
    const int size[2] = { side, side };
    const float sizeMM[2] = { 50.0f, 50.0f };
    const auto [previewSeconds, previewDirect] = ov::bench::bestOfAlternating(
        3,
        [&] {
            decoder.computePreviewImage({ pixels.data(), 3 }, StridedRange(), StridedRange(), size,
                sizeMM, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
            sink = pixels[12345];
        },
        [&] { sink = direct(std::size_t(side) * side); });
    report("preview 1024 x 1024", std::size_t(side) * side, previewSeconds, previewDirect);
    (void)sink;
    return 0;
}
