// 1. What the file-backed material sets per object on a program, 40 active
//    uniforms from its decoders' uniform map (10 float, 10 vec3, 10 int, 10
//    float[4]) and 8 textures with their samplers, against direct glUniform*
//    calls with cached locations and the same binds. Both sides also set the
//    generator's per-object uniforms. Target: at most 2 times.
// 2. The displacement level, the 0.01 quantile of 4096 x 4096 half values,
//    against std::nth_element of a copy of the same values as floats.
//    Target: at most 1.5 times.
// The material resolves its uniform map against each program once; the
// map resolved at every draw is printed for comparison.
// Usage: DISPLAY=:N mview-lumf-material-bench [draws per run]

#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <miravel/mview/Camera.h>
#include <miravel/mview/HalfImageQuantile.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/decode/TextureDecoder.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace MIRAVEL;
using namespace MIRAVEL::mview;

namespace {

// Runs two independent comparisons, one of per-object material inputs on a GL program and one of a
// quantile over half-precision heights. For the first, a synthetic decoder supplies uniform
// values, textures and matching GLSL to a material, which is prepared in a small scene and then
// driven against hand-written GL calls on the same program. The second works on the CPU alone and
// is run first. These two counts size the decoder's data, its shader and the direct calls alike,
// so the sides stay in step.
constexpr int kPerType = 10;
constexpr int kTextures = 8;

/// A decoder of a made-up class whose code reads every uniform and texture,
/// so that all of them are active.
class WideDecoder final : public decode::TextureDecoder {
public:
    // Fills the texture list and the uniform map by name. The names ("tex0", "f0", "v0", "i0",
    // "a0" and so on) must agree with those written by getShaderCode and looked up in
    // benchmarkObjectInputs.
    WideDecoder()
    {
        for (int k = 0; k < kTextures; ++k) {
            lumf::decoding::v1_9::detail::TextureRecord record;
            record.name = "tex" + std::to_string(k);
            record.minFilter = record.magFilter = GL_LINEAR;
            record.floatImages.emplace_back(ov::Image<float>(4, 4, 1, 4));
            m_textures.push_back(std::move(record));
        }
        for (int k = 0; k < kPerType; ++k) {
            const auto s = std::to_string(k);
            // Scalars, vectors and arrays are all stored as float vectors, of length 1, 3 and 4;
            // only the integers are stored as a plain int.
            m_uniforms["f" + s] = std::vector<float> { 0.01f * float(k) };
            m_uniforms["v" + s] = std::vector<float> { 0.1f, 0.2f, 0.3f };
            m_uniforms["i" + s] = k;
            m_uniforms["a" + s] = std::vector<float> { 0.1f, 0.2f, 0.3f, 0.4f };
        }
    }
    // Collects the declarations and the function body in separate strings during the same loops,
    // because GLSL uniforms must be declared at global scope, ahead of the function reading them.
    // For k = 0 the body gets "s += vec3(f0) + v0 + vec3(float(i0)) + vec3(a0[0] + ... + a0[3])".
    // Each value flows into the returned colour; the GLSL compiler may remove a uniform that has
    // no effect on the output.
    std::string getShaderCode() const override
    {
        std::string declarations;
        std::string sum = "    vec3 s = vec3(0.0);\n";
        for (int k = 0; k < kPerType; ++k) {
            const auto n = std::to_string(k);
            declarations += "uniform float f" + n + ";\nuniform vec3 v" + n + ";\nuniform int i" + n
                + ";\nuniform float a" + n + "[4];\n";
            sum += "    s += vec3(f" + n + ") + v" + n + " + vec3(float(i" + n + ")) + vec3(a" + n
                + "[0] + a" + n + "[1] + a" + n + "[2] + a" + n + "[3]);\n";
        }
        for (int k = 0; k < kTextures; ++k) {
            const auto n = std::to_string(k);
            declarations += "uniform sampler2D tex" + n + ";\n";
            sum += "    s += texture(tex" + n + ", texCoord.xy).rgb;\n";
        }
        return declarations + "vec4 shade_btf()\n{\n" + sum + "    return vec4(s, 1.0);\n}\n";
    }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(std::wstring(L"MadeUpWide"));
    }
    // The constructor has already supplied all data, so nothing is read from a node and any
    // attempt to load reports failure.
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode*, const decode::ColorSpecPtr&,
        const lumf::ImageOrigin&, int, ov::ProgressListener*) override
    {
        return false;
    }
};

// Needs a current GL context. Prepares a one-triangle scene, caches the uniform locations of the
// material's program, then times the material's own path against direct calls that set the same
// values.
void benchmarkObjectInputs(int draws)
{
    Scene scene;
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, std::make_shared<WideDecoder>(), {});
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, std::vector<std::uint32_t> { 0, 1, 2 });
    scene.addMaterial(material);
    object->material = material;
    scene.addObject(object);
    RenderSettings settings;
    settings.environmentLighting = false;
    settings.shadowsEnabled = false;
    settings.numEnvironmentLights = 0;
    // Both preparation steps precede getMainProgram, whose uniform locations are read below.
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);

    GLSLShaderProgram& program = material->getMainProgram();
    // The direct glUniform calls do not bind a program themselves, so this one must stay in use
    // until the unbind after the last run.
    program.use();
    struct Direct {
        std::vector<GLint> floats, vectors, ints, arrays, samplers;
    } direct;
    for (int k = 0; k < kPerType; ++k) {
        const auto n = std::to_string(k);
        direct.floats.push_back(program.getUniformLocation("f" + n));
        direct.vectors.push_back(program.getUniformLocation("v" + n));
        direct.ints.push_back(program.getUniformLocation("i" + n));
        // The location of an array's plain name is that of its first element; a glUniform1fv with
        // count 4 then fills all four.
        direct.arrays.push_back(program.getUniformLocation("a" + n));
    }
    for (int k = 0; k < kTextures; ++k)
        direct.samplers.push_back(program.getUniformLocation("tex" + std::to_string(k)));
    // Entry k is used for the sampler "tex" + k, so this list has to keep the order in which the
    // decoder added its records.
    const auto& textures = material->getMaterialTextures();
    const float array[4] = { 0.1f, 0.2f, 0.3f, 0.4f };

    const auto viaMaterial = [&] {
        for (int i = 0; i < draws; ++i)
            material->setObjectUniforms(object.get(), scene, program, 64, 64);
        glFinish();
    };
    const auto directCalls = [&] {
        for (int i = 0; i < draws; ++i) {
            // The qualified name bypasses virtual dispatch: only the base class's uniforms are set
            // here, and the material's own inputs follow by hand.
            material->GLSLBase::setObjectUniforms(object.get(), scene, program, 64, 64);
            for (int k = 0; k < kPerType; ++k) {
                glUniform1f(direct.floats[std::size_t(k)], 0.01f * float(k));
                glUniform3f(direct.vectors[std::size_t(k)], 0.1f, 0.2f, 0.3f);
                glUniform1i(direct.ints[std::size_t(k)], k);
                glUniform1fv(direct.arrays[std::size_t(k)], 4, array);
            }
            for (int k = 0; k < kTextures; ++k) {
                const auto& texture = *textures[std::size_t(k)];
                // Texture, sampler object and sampler uniform must all name the same unit k.
                // glActiveTexture takes GL_TEXTURE0 + k, while glBindSampler and the uniform take
                // the bare index.
                glActiveTexture(GL_TEXTURE0 + GLenum(k));
                glBindTexture(texture.getTarget(), texture.getId());
                glBindSampler(GLuint(k), texture.sampler);
                glUniform1i(direct.samplers[std::size_t(k)], k);
            }
        }
        glFinish();
    };
    // For comparison: the map resolved against the program at every draw.
    const auto unresolved = [&] {
        // Sets the uniform map only, without textures or base-class uniforms, so its time is not
        // that of a whole draw.
        for (int i = 0; i < draws; ++i)
            setUniformsFromPropertyMap(program, material->getUniformValues());
        glFinish();
    };
    // The first call resolves the uniform map against the program; running it untimed leaves only
    // the repeated cost in the measurement.
    viaMaterial();
    directCalls();
    unresolved();
    const auto [materialSeconds, directSeconds]
        = ov::bench::bestOfAlternating(5, viaMaterial, directCalls);
    const double unresolvedSeconds = ov::bench::bestSeconds(5, unresolved);
    program.unbind();
    // Releases the GL objects while the context is still current.
    scene.releaseGL();

    std::printf("per-object inputs, %d uniforms and %d textures of the material among %zu active "
                "uniforms, %d draws per run\n",
        4 * kPerType, kTextures, program.getActiveUniforms().size(), draws);
    std::printf("material:      %9.3f us per draw\n", 1e6 * materialSeconds / draws);
    std::printf("direct calls:  %9.3f us per draw\n", 1e6 * directSeconds / draws);
    std::printf("ratio:         %9.2f (target <= 2)\n", materialSeconds / directSeconds);
    std::printf("the uniform map alone, resolved at every draw: %9.3f us per draw\n",
        1e6 * unresolvedSeconds / draws);
}

// Fills an image with random halves and times halfImageQuantile against a partial sort of the same
// values. Both results are printed side by side, so a wrong level shows up next to its reference.
void benchmarkQuantile()
{
    constexpr std::uint64_t kSide = 4096;
    ov::Image<Imath::half> heights(kSide, kSide, 1, 1);
    // A fixed seed gives the same values on each run of the program.
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> floats(kSide * kSide);
    for (std::uint64_t i = 0; i < floats.size(); ++i) {
        heights.getData()[i] = Imath::half(distribution(engine));
        // Read back from the half, not taken from the generator, so both sides rank the same
        // rounded values.
        floats[i] = float(heights.getData()[i]);
    }
    // Zero-based rank of the 0.01 quantile: 16,777,216 / 100 gives 167,772 after integer division.
    // For values uniform in -1 to 1 the level is near -0.98.
    const std::size_t position = floats.size() / 100;
    float level = 0.0f;
    float reference = 0.0f;
    const auto quantile = [&] { level = halfImageQuantile(heights, 0.01); };
    const auto nthElement = [&] {
        // nth_element reorders its input, so each run needs a new copy; copying these 64 MiB is
        // part of the reference time.
        std::vector<float> values(floats);
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(position), values.end());
        reference = values[position];
    };
    const auto [quantileSeconds, nthSeconds]
        = ov::bench::bestOfAlternating(5, quantile, nthElement);
    // The casts make the arguments match %llu on platforms where std::uint64_t is unsigned long.
    std::printf("displacement quantile of %llu x %llu halves (%g, reference %g)\n",
        static_cast<unsigned long long>(kSide), static_cast<unsigned long long>(kSide), level,
        reference);
    std::printf("quantile:      %9.3f ms\n", 1e3 * quantileSeconds);
    std::printf("nth_element:   %9.3f ms\n", 1e3 * nthSeconds);
    std::printf("ratio:         %9.2f (target <= 1.5)\n", quantileSeconds / nthSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int draws = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Needs no GL, so its results are printed even when no context can be created.
    benchmarkQuantile();
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    if (!gl) {
        std::fprintf(stderr, "no GL context: %s\n", test::HeadlessGL::skipReason().c_str());
        return 1;
    }
    gl->makeCurrent();
    benchmarkObjectInputs(draws);
    return 0;
}
