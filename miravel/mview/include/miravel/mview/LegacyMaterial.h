#pragma once

#include <miravel/mview/GLSLMaterial.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {
class DecodeWrapper;
class DecoderHandle;
} // namespace MIRAVEL::legacy::btfdecode

namespace MIRAVEL::mview {

class GLTexture;
namespace detail {
class PrivateTemporaryFile;
}

/// A material drawn from one legacy texture-function file (BTF, SVBRDF or
/// car paint) through its decoder: the decoder gives the GLSL function
/// shade_btf(), the textures with their sampler names and the uniform
/// values. Scene files embed the file; a material read from one works from
/// a private temporary copy that it shares with its clones and that the
/// last of them deletes. The base of the registered legacy kinds; used
/// under the scene's mutex or by one thread.
class LegacyMaterial : public GLSLMaterial {
public:
    /// The decoders' uniform values (the legacy decoder interface's map).
    using LegacyUniformMap
        = std::map<std::string, std::variant<int, float, std::vector<int>, std::vector<float>>>;

    /// Fresh decoders to try on a file, in order.
    using DecoderCandidates
        = std::vector<std::function<std::unique_ptr<legacy::btfdecode::DecodeWrapper>()>>;

    LegacyMaterial();
    ~LegacyMaterial() override;

    /// The decoders load and read try; empty (the default) means the legacy
    /// formats.
    void setDecoderCandidates(DecoderCandidates candidates)
    {
        m_candidates = std::move(candidates);
    }

    /// Opens the file with the legacy decoders and names the material after
    /// its file name. Throws std::runtime_error "Cannot load <path>" when no
    /// decoder reads it (the material then has no decoder).
    virtual void load(const std::wstring& path);
    /// Physical size and colour metadata (reflectance) from the decoder; an
    /// SVBRDF decoder stops using prefiltered environment maps. No listener
    /// is told.
    virtual void initFromDecoder();

    /// Uses `decoder`, made from `source`, as if loaded from there (without
    /// initFromDecoder); for materials made around a decoder at hand.
    void setDecoder(std::shared_ptr<legacy::btfdecode::DecoderHandle> decoder,
        const std::filesystem::path& source);
    const std::shared_ptr<legacy::btfdecode::DecoderHandle>& getDecoder() const
    {
        return m_decoder;
    }
    /// The file the decoder was made from: the loaded one, or the temporary
    /// copy of a material read from a scene file.
    const std::filesystem::path& getSourcePath() const { return m_sourcePath; }
    /// True while the material (or a clone) holds a temporary copy.
    bool ownsTemporaryFile() const { return m_temporaryFile != nullptr; }

    /// Makes one texture per decoder texture (rebuilding the list and the
    /// material's texture set when the count changed), asks the decoder for
    /// the pictures of those without host data and uploads them when asked.
    void prepareTextures(bool upload, Scene* scene, utils::ProgressListener* progress);
    /// Fills `texture` (not uploaded) and `name` from the decoder's texture
    /// `index`: filters, wraps and pictures (halves before bytes; several
    /// pictures are a mip chain; NaN and infinite halves as 0, with a
    /// warning in the global log that counts them). Throws
    /// std::runtime_error "getTexture did neither return half nor byte
    /// textures" or "Mipmapped texture arrays not supported".
    void loadTexture(int index, GLTexture& texture, std::string& name);
    const std::vector<std::unique_ptr<GLTexture>>& getLegacyTextures() const
    {
        return m_legacyTextures;
    }
    const std::vector<std::string>& getLegacyTextureNames() const { return m_legacyTextureNames; }
    /// The active uniforms of `program` found in `uniforms`, by their GLSL
    /// types; of the matrices only mat3 (see MatrixUniforms::Mat3Only).
    static void setUniformsFromPropertyMap(
        GLSLShaderProgram& program, const LegacyUniformMap& uniforms);

    /// The base block, then the file's size and its bytes, compressed
    /// (LegacyMaterialBlock.cpp).
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    /// Reads the embedded file into a new temporary copy and opens it.
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// The decoder's evaluation; coverage 1 and no colour without one.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    /// The textures without upload, then the decoder's uniform values.
    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The textures uploaded, then the program; nothing without decoder.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms, the decoder's values, then every texture
    /// (re-uploaded when it lost its GL name) on the next units; objects
    /// that use the material's texture transform get no mipmapping.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    /// The textures' GL names (host pictures stay), then the program.
    void unprepareGL() override;

    /// The decoder's code, then a main of FragColor = shade_btf(); empty
    /// without decoder.
    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;

protected:
    /// The decoder's GLSL code defining shade_btf(), told to rely on the
    /// generator's common prelude and lighting code; empty without decoder.
    std::string decoderShaderCode(Scene* scene);
    /// The decoder, the source path and the share of the temporary copy,
    /// for the subclasses' clones (after copyPropertiesTo).
    void copyLegacyTo(LegacyMaterial& target) const;

    LegacyUniformMap m_uniformProperties;
    LegacyUniformMap m_textureProperties;

private:
    void openDecoder();
    void destroyLegacyTextures();

    std::shared_ptr<legacy::btfdecode::DecoderHandle> m_decoder;
    std::filesystem::path m_sourcePath;
    std::shared_ptr<detail::PrivateTemporaryFile> m_temporaryFile;
    std::vector<std::unique_ptr<GLTexture>> m_legacyTextures;
    std::vector<std::string> m_legacyTextureNames;
    DecoderCandidates m_candidates;
};

} // namespace MIRAVEL::mview
