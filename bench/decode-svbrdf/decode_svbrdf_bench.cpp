// Times one SVBRDF sample as the CPU decoders take it: the parameter record
// filled at a surface position, then the model evaluated for one direction
// pair. A GGX model with Schlick Fresnel, once with uniform resources and
// once with 2048 x 2048 textures for the diffuse colour and the lobe, is
// set against an inline hand-written GGX of the same parameters (target:
// at most 15 times as slow): the textured model's are read from the same
// texture arrays at the same positions, so the ratio shows the decoder's
// own cost rather than the wait for main memory both sides share. Then the textured model on 1, 2,
// 4 and 8 threads (near-linear expected).
//
// Usage: decode-svbrdf-bench [samples]   (default 200000)

#include <BenchTiming.h>

#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/decode/SvbrdfModel.h>
#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using MIRAVEL::brdf::svbrdf;
using Type = RepresentationParameterTypeBase;

constexpr float pi = 3.14159265f;
constexpr float lobe = 0.3f;
constexpr float f0 = 0.04f;
constexpr int textureSize = 2048;
constexpr double sizeMM = 100.0;

struct Sample {
    float light[3];
    float view[3];
    std::pair<double, double> positionMM;
};

std::vector<Sample> randomSamples(std::size_t count)
{
    std::mt19937 random(45);
    std::uniform_real_distribution<float> cosine(0.05f, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * pi);
    std::uniform_real_distribution<double> position(0.0, sizeMM);
    std::vector<Sample> samples(count);
    for (Sample& s : samples) {
        for (float* d : { s.light, s.view }) {
            const float c = cosine(random);
            const float sine = std::sqrt(1.0f - c * c);
            const float phi = azimuth(random);
            d[0] = sine * std::cos(phi);
            d[1] = sine * std::sin(phi);
            d[2] = c;
        }
        s.positionMM = { position(random), position(random) };
    }
    return samples;
}

lumf::resource::ResourcePtr uniform(std::vector<float> values, Type::value_type type)
{
    return boost::make_shared<lumf::resource::Resource>(
        values, lumf::RepresentationParameterType(type));
}

lumf::resource::ResourcePtr texture(int channels, float base, Type::value_type type)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resize(
        ov::ImageDimensions { textureSize, textureSize, 1, std::uint64_t(channels) });
    float* data = levels->front().getData();
    const std::size_t count = std::size_t(textureSize) * textureSize * std::size_t(channels);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = base + 0.1f * float(i % 7) / 7.0f;
    resource->addComponent(levels, {}, {});
    resource->isTexture = true;
    resource->widthMM = sizeMM;
    resource->heightMM = sizeMM;
    resource->parameterType = lumf::RepresentationParameterType(type);
    return resource;
}

std::shared_ptr<svbrdf> makeModel(bool textured)
{
    MIRAVEL::brdf::BrdfModelInfo info;
    info.modelKind = MIRAVEL::decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = MIRAVEL::decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    auto model = std::make_shared<svbrdf>();
    model->setModelInfo(info, 0);
    model->parameter(0)
        = textured ? texture(3, 0.2f, Type::Color) : uniform({ 0.2f, 0.3f, 0.4f }, Type::Color);
    model->parameter(2) = uniform({ 0.9f, 0.8f, 0.7f }, Type::Color);
    model->parameter(5) = textured ? texture(1, lobe, Type::Lobe) : uniform({ lobe }, Type::Lobe);
    model->parameter(6) = uniform({ f0 }, Type::Fresnel);
    return model;
}

/// Per-position parameters of the inline GGX.
struct Parameters {
    float diffuse[3];
    float lobe;
};

/// The same GGX written out: Lambert, Trowbridge-Reitz D, separable Smith G,
/// Schlick Fresnel; cosine-weighted.
void inlineGgx(const float* l, const float* v, const Parameters& p, float* out)
{
    const float specular[3] = { 0.9f, 0.8f, 0.7f };
    const float cl = std::max(l[2], 0.0f);
    const float cv = std::max(v[2], 0.0f);
    float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (float& c : h)
        c /= length;
    const float a2 = p.lobe * p.lobe;
    const float x = h[2] * h[2];
    const float k = a2 / (x * a2 + (1.0f - x));
    const auto g1 = [a2](float c) { return 2.0f * c / (c + std::sqrt(c * c * (1.0f - a2) + a2)); };
    const float s = 0.25f / cv / pi * (k * k / a2) * g1(cv) * g1(cl);
    const float ch = std::max(h[0] * v[0] + h[1] * v[1] + h[2] * v[2], 0.0f);
    const float f = std::pow(1.0f - ch, 5.0f) * (1.0f - f0) + f0;
    for (int c = 0; c < 3; ++c)
        out[c] = p.diffuse[c] * cl / pi + s * f * specular[c];
}

/// The uniform model's parameters, known to the compiler.
struct ConstantParameters {
    Parameters operator()(const Sample&) const { return { { 0.2f, 0.3f, 0.4f }, lobe }; }
};

/// The textured model's parameters, fetched from its own texture arrays at
/// the texel the decoder reads (unfiltered, wrapped, u = x / width in
/// single precision), so both sides meet the same memory traffic.
class TextureParameters {
public:
    explicit TextureParameters(const svbrdf& model)
        : m_diffuse(levelData(model.parameter(0)))
        , m_lobe(levelData(model.parameter(5)))
    {
    }
    Parameters operator()(const Sample& s) const
    {
        const std::size_t texel
            = index(s.positionMM.second) * textureSize + index(s.positionMM.first);
        return { { m_diffuse[3 * texel], m_diffuse[3 * texel + 1], m_diffuse[3 * texel + 2] },
            m_lobe[texel] };
    }

private:
    static const float* levelData(const lumf::resource::ResourcePtr& resource)
    {
        return resource->components.front()->front().getData();
    }
    static std::size_t index(double positionMM)
    {
        const auto t = static_cast<float>(positionMM / sizeMM);
        auto i = static_cast<std::int64_t>(std::floor(static_cast<float>(textureSize) * t));
        i %= textureSize;
        return std::size_t(i < 0 ? i + textureSize : i);
    }

    const float* m_diffuse;
    const float* m_lobe;
};

template <typename Fetch> double inlineAll(const std::vector<Sample>& samples, const Fetch& fetch)
{
    double sum = 0.0;
    float values[3];
    for (const Sample& s : samples) {
        inlineGgx(s.light, s.view, fetch(s), values);
        sum += values[0];
    }
    return sum;
}

double evaluateAll(
    const svbrdf& model, const std::vector<Sample>& samples, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    float values[3];
    for (std::size_t i = begin; i < end; ++i) {
        const Sample& s = samples[i];
        model.evaluate(values, nullptr, 3, s.light, s.view, s.positionMM, lumf::ImageOrigin(), 0,
            false, false, nullptr);
        sum += values[0];
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 200000;
    const auto samples = randomSamples(count);
    double sink = 0.0;

    // Random positions make every textured sample wait for main memory;
    // positions in scan order, as a table or a picture visits the surface,
    // show what the fill and evaluation themselves cost.
    auto scanOrder = samples;
    std::sort(scanOrder.begin(), scanOrder.end(), [](const Sample& a, const Sample& b) {
        const auto row
            = [](const Sample& s) { return int(s.positionMM.second / sizeMM * textureSize); };
        return row(a) != row(b) ? row(a) < row(b) : a.positionMM.first < b.positionMM.first;
    });
    const struct {
        bool textured;
        const std::vector<Sample>* samples;
        const char* name;
    } cases[] = {
        { false, &samples, "uniform resources" },
        { true, &samples, "2048^2 textures" },
        { true, &scanOrder, "2048^2 textures, positions in scan order" },
    };
    // Each case against the inline GGX of its own parameters: constants for
    // the uniform model, texels fetched at the same positions for the
    // textured one. Both are timed in turns so they meet the same load.
    for (const auto& c : cases) {
        const auto model = makeModel(c.textured);
        const auto evaluateInline = [&] {
            sink += c.textured ? inlineAll(*c.samples, TextureParameters(*model))
                               : inlineAll(*c.samples, ConstantParameters());
        };
        const auto [seconds, inlineSeconds] = ov::bench::bestOfAlternating(
            5, [&] { sink += evaluateAll(*model, *c.samples, 0, c.samples->size()); },
            evaluateInline);
        const double ns = 1e9 * seconds / double(count);
        const double inlineNs = 1e9 * inlineSeconds / double(count);
        std::printf("SVBRDF GGX, %s: %.1f ns per sample; inline GGX %s: %.1f ns; "
                    "%.1f x (target <= 15)\n",
            c.name, ns, c.textured ? "fetching the same texels" : "of constants", inlineNs,
            ns / inlineNs);
    }

    const auto model = makeModel(true);
    double single = 0.0;
    for (const unsigned threads : { 1u, 2u, 4u, 8u }) {
        const double seconds = ov::bench::bestSeconds(3, [&] {
            std::vector<std::thread> workers;
            std::vector<double> sums(threads, 0.0);
            for (unsigned t = 0; t < threads; ++t)
                workers.emplace_back([&, t] {
                    // Every thread takes all samples: the work grows with the threads.
                    sums[t] = evaluateAll(*model, samples, 0, samples.size());
                });
            for (auto& worker : workers)
                worker.join();
            for (const double sum : sums)
                sink += sum;
        });
        const double perSecond = double(count) * threads / seconds;
        if (threads == 1)
            single = perSecond;
        std::printf("%u thread(s): %.3g samples per second, %.2f x one thread\n", threads,
            perSecond, perSecond / single);
    }
    std::printf("(checksum %g)\n", sink);
    return 0;
}
