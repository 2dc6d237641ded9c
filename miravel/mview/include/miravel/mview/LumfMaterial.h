#pragma once

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/UniformPropertyMap.h>

#include <lumf/ImageOrigin.h>
#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>

#include <ov/color/SpectrumArray.h>

#include <boost/smart_ptr/shared_ptr.hpp>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov {
class ProgressListener;
template <typename T> class Image;
} // namespace ov

namespace lumf {
class LumfFile;
class LumfRepresentationNode;
namespace decoding::v1_9::detail {
class CPUDecoderInterface;
class TextureDecoderInterface;
} // namespace decoding::v1_9::detail
namespace resource {
class LumfMaterialItem;
class LumfRepresentationItem;
class NonSpectralColorSpec;
} // namespace resource
} // namespace lumf

namespace MIRAVEL::brdf {
class CoatingLayer;
} // namespace MIRAVEL::brdf
namespace MIRAVEL::decode {
class LayeredRepresentation;
} // namespace MIRAVEL::decode

namespace MIRAVEL::mview {

class DiffuseMaterial;

/// The renderer material of one representation of one material of a
/// material file: it finds the representation (in an open file or in an
/// in-memory item), makes its CPU and texture decoders, keeps the colour
/// specification, example spectra and physical size they report, and
/// draws through the texture decoders' GLSL, textures and uniforms. When
/// no texture decoder can be made it keeps a plain diffuse material showing
/// the CPU preview (or red) and forwards every GL phase to it. Loading runs
/// on one background thread without GL; the GL phases on the thread whose
/// context is current. No lock of its own.
class LumfMaterial : public GLSLMaterial {
public:
    using CPUDecoderInterface = lumf::decoding::v1_9::detail::CPUDecoderInterface;
    using TextureDecoderInterface = lumf::decoding::v1_9::detail::TextureDecoderInterface;
    using TextureDecoderPtr = std::shared_ptr<TextureDecoderInterface>;
    using LobeImages = std::vector<ov::Image<float>>;

    /// Where the material's bytes come from, so that a scene file can embed
    /// it. Immutable; shared by clones.
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::string getMaterialName() const = 0;
        /// The representation index to use when the source is loaded again.
        virtual int getRepresentationIndex() const = 0;
        virtual std::wstring getSourceLabel() const = 0;
        /// The index within its material in the file first read, or -1.
        virtual int getFileRepresentationIndex() const = 0;
    };
    /// The whole material file's bytes.
    class LumfBlobSource;
    /// A material item holding the representation as item 0.
    class LumfItemSource;

    /// A decoder texture with its sampler-uniform name and sampler object.
    class Texture : public GLTexture {
    public:
        ~Texture() override;
        /// Deletes the sampler object too.
        void releaseGL() override;
        std::string name;
        unsigned int sampler = 0;
        /// The record's minification filter (GLTexture keeps no getter).
        unsigned int minFilter = 0x2600;
    };

    LumfMaterial();
    ~LumfMaterial() override;
    /// A new, empty material, owned by the caller.
    static LumfMaterial* create();

    // --- loading (background thread, no GL context) ----------------------

    /// Loads representation `representationIndex` (-1: the preferred one)
    /// of material `materialName` (empty: the file's default) of the file.
    /// Throws std::runtime_error on failure, leaving the material unnamed.
    void loadFromFileItem(const std::wstring& path, const std::string& materialName,
        int representationIndex, ov::ProgressListener* progress, bool enableGaussianHighGloss,
        bool keepSource);
    /// Never throws: false after logging the error; the material keeps what
    /// was set before, possibly its fallback.
    bool loadFromItem(lumf::resource::LumfRepresentationItem* item, const std::string& materialName,
        ov::ProgressListener* progress, bool enableGaussianHighGloss, bool keepSource);
    /// The road from a representation node of an open file.
    void prepareDecoding(lumf::LumfRepresentationNode* node, ov::ProgressListener* progress);
    /// The road from an in-memory representation item.
    void prepareDecodingFromItem(lumf::resource::LumfRepresentationItem* item,
        ov::ProgressListener* progress, bool enableGaussianHighGloss);
    /// The common end of both roads: colour specification, physical size,
    /// example spectra, transparency flags and, without a texture decoder,
    /// the fallback diffuse material.
    void finishLoading(const boost::shared_ptr<const lumf::resource::ColorSpec>& spec,
        const ov::SpectrumArray& exampleSpectra);

    /// Takes decoders made elsewhere (a decoder of a class the registries do
    /// not know, for example) as a decoding road would: layer decoders,
    /// texture slots, then finishLoading with the spectra.
    void useDecoders(std::shared_ptr<CPUDecoderInterface> cpuDecoder,
        TextureDecoderPtr textureDecoder, const ov::SpectrumArray& exampleSpectra);

    /// Resolves both in-out arguments (empty name: the default material;
    /// missing index: the preferred representation's position). Throws
    /// std::runtime_error when nothing fits or the file is invalid or of a
    /// pre-release version.
    static lumf::LumfRepresentationNode* findRepresentation(
        const lumf::LumfFile& file, std::string& materialName, int& representationIndex);
    /// The "DefaultItemName" of the materials collection when it names a
    /// material, else the first child's name; empty without materials.
    static std::string defaultMaterialName(const lumf::LumfFile& file);
    /// A material item of the node's material holding one representation
    /// item for the node; null for a null node or a class whose texture
    /// decoder does not load items.
    static std::shared_ptr<lumf::resource::LumfMaterialItem> makeMaterialItem(
        lumf::LumfRepresentationNode* node);
    /// Null (after a warning) when the file cannot be read.
    static std::shared_ptr<const LumfBlobSource> createBlobSource(
        const std::wstring& path, const std::string& materialName, int representationIndex);
    static std::shared_ptr<const LumfItemSource> createItemSource(
        lumf::resource::LumfRepresentationItem* item, const std::string& materialName);
    std::string getSourceMaterialName() const;
    const std::shared_ptr<const Source>& getSource() const { return m_source; }

    /// Hook called last by loadFromFileItem; empty here.
    virtual void onLoaded() { }

    // --- decoders and textures --------------------------------------------

    /// The decoders whose textures, uniforms and GLSL the material uses:
    /// the decoder itself, one combined decoder for a clear coat over an
    /// SVBRDF or volumetric base (a rough coat's lobes fitted into
    /// `clearcoatLobeImages` first), or one per layer of a transmissive
    /// layered one. Throws std::runtime_error "Cannot create decoder for
    /// layer" and the two texts of the combined decoders.
    static std::vector<TextureDecoderPtr> createDecoders(const TextureDecoderPtr& decoder,
        std::shared_ptr<LobeImages>& clearcoatLobeImages, ov::ProgressListener* progress);
    /// Host data and sampler settings of one decoder texture; throws
    /// std::runtime_error "getTexture did not return a valid texture".
    void createTexture(
        TextureDecoderInterface& layerDecoder, unsigned textureIndex, Texture& texture);
    /// Decodes the texture's host data when it has none and, with `upload`,
    /// uploads it with its sampler; nothing once it has a GL name.
    void prepareTexture(int globalIndex, Texture& texture, bool upload);
    void prepareTextures(bool upload);
    /// For each layer decoder, each of its textures: (layer, texture index).
    void rebuildTextureSlots();

    /// Sets the map's values on the program in use (UniformPropertyMap.h).
    static void setUniformsFromPropertyMap(GLSLShaderProgram& program, const UniformMap& uniforms)
    {
        mview::setUniformsFromPropertyMap(program, uniforms);
    }

    // --- queries -------------------------------------------------------------

    const std::shared_ptr<CPUDecoderInterface>& getCpuDecoder() const { return m_cpuDecoder; }
    const TextureDecoderPtr& getTextureDecoder() const { return m_textureDecoder; }
    const std::vector<TextureDecoderPtr>& getLayerDecoders() const { return m_layerDecoders; }
    /// The last layer decoder, or the texture decoder without layers.
    TextureDecoderInterface* getLastLayerDecoder() const;
    const std::shared_ptr<DiffuseMaterial>& getFallbackMaterial() const
    {
        return m_fallbackMaterial;
    }
    const lumf::LumfVersion& getVersion() const { return m_version; }
    const lumf::RepresentationClass& getRepresentationClass() const
    {
        return m_representationClass;
    }
    const ov::SpectrumArray& getExampleSpectra() const { return m_exampleSpectra; }
    const std::vector<std::unique_ptr<Texture>>& getMaterialTextures() const { return m_textures; }
    const std::vector<std::pair<int, unsigned>>& getTextureSlots() const { return m_textureSlots; }
    const UniformMap& getUniformValues() const { return m_uniformValues; }
    float getDisplacementLevel() const { return m_displacementLevel; }

    // --- Material ----------------------------------------------------------

    std::shared_ptr<Material> clone() const override;
    /// The scene file's block (LumfMaterialBlock.cpp): the base block, then
    /// the source's material name, representation index and the whole
    /// material file, compressed. Throws std::runtime_error without a
    /// source or bytes, and when the item of an item source cannot be
    /// written into a temporary material file.
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    /// Reads the block and loads the embedded file, keeping its bytes as
    /// the new source; `options` is the decoding's enableGaussianHighGloss
    /// flag. Throws std::runtime_error for a damaged block or an unusable
    /// file.
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// Where an item source's material file is written: "tmp_" and the
    /// name (or its stem, or the name without reserved characters) in the
    /// temporary folder; the writer makes the file name unique beside it.
    /// Throws std::runtime_error "temporary file could not be created".
    static std::filesystem::path makeTemporaryPath(const std::wstring& materialName);
    bool isPreviewBottomUp() const override { return true; }
    /// With a CPU decoder its default preview (256 x 256 pixels, 50 x 50
    /// mm) whatever is asked; else the base's answer.
    std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm) override;
    bool isTransparent() const override
    {
        return m_hasAlpha || m_hasTransmission || m_isVolumetric;
    }
    bool hasAlpha() const override { return m_hasAlpha; }
    bool hasTransmission() const override { return m_hasTransmission; }
    bool isVolumetric() const override { return m_isVolumetric; }
    /// Always: objects with this material always cast shadows.
    bool isOpaque() const override { return true; }
    bool hasDisplacement() const override;
    float getDisplacementScale() const override { return m_displacementLevel; }
    bool displacementModifiesNormals() const override { return false; }

    /// The colour specification's reconstruction of spectra at the
    /// wavelengths, one row per channel (cached, not keyed by the
    /// wavelengths); empty without a colour specification or when it
    /// reconstructs no spectra. The colour metadata of the base does not
    /// describe this material's values.
    const MatrixXfR& getSpectralTransform(const ov::VectorXf& wavelengths) override;
    /// The example spectra resampled to the wavelengths (cached, not keyed
    /// by the wavelengths).
    const MatrixXdR& getResampledSpectra(const ov::VectorXf& wavelengths) override;
    boost::shared_ptr<const lumf::resource::ColorSpec> getColorSpace() const override;
    using GLSLMaterial::getColorTransform;
    using GLSLMaterial::getResampledSpectra;
    using GLSLMaterial::getSpectralTransform;
    using GLSLMaterial::getSystemResponse;

    /// The CPU decoder's BRDF; without one zeros for every channel of the
    /// colour specification and coverage 1.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    /// Without a texture decoder these forward to the fallback material.
    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// Builds the program, merges the layer decoders' uniforms (the earlier
    /// layer wins) and uploads the textures.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms, the decoders' uniform map, then the material
    /// textures on the next units.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    void deactivate() override;
    void unprepareGL() override;
    /// The per-object uniforms, the decoders' uniform map and the material
    /// textures into another program (the shadow pass's), from unit 0.
    void setObjectUniforms(const SceneObject* object, Scene& scene, GLSLShaderProgram& program,
        int width, int height) override;

    /// The switches of the last layer decoder's code: prefiltered
    /// environment maps and antialiasing for SVBRDFs, light sizes for car
    /// paints, volumes and their multisampling.
    std::string getShaderDefines(const RenderSettings& settings, Scene* scene) override;
    /// The last layer decoder's code with a main function writing
    /// shade_btf(), or the transparency pass's main function when the
    /// material is transparent and the scene has that pass; empty without a
    /// texture decoder.
    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
    /// The common vertex program of the built-in materials.
    std::string getVertexShaderSource(const RenderSettings& settings, Scene* scene) override;
    /// An SVBRDF decoder's additional stage text; empty for other decoders.
    std::string getTessellationShaderSource(const RenderSettings& settings, Scene* scene);

private:
    /// The uniform map resolved against one program: activation looks
    /// nothing up by name. Emptied whenever the programs or the map change.
    struct ResolvedProgram {
        const GLSLShaderProgram* program = nullptr;
        unsigned int id = 0;
        std::vector<PropertyMapUniform> uniforms;
    };
    const std::vector<PropertyMapUniform>& resolvedUniforms(GLSLShaderProgram& program);
    struct EnvironmentMapNeeds {
        bool diffuse = false;
        bool ggxOffsets = false;
        bool gaussian = false;
    };
    /// The prefiltered maps the last layer decoder shades with.
    EnvironmentMapNeeds environmentMapNeeds(const RenderSettings& settings) const;
    /// One clear-coat lobe image with pixels.
    bool hasClearcoatLobeFit() const;
    bool needsTransparencyText(const Scene* scene) const;
    /// The one SVBRDF or volumetric decoder of a clear coat over such a
    /// base, with the rough coat's Gaussian fit; null for other bases.
    static TextureDecoderPtr createCoatedDecoder(const decode::LayeredRepresentation& layered,
        const brdf::CoatingLayer& coat,
        const boost::shared_ptr<const lumf::resource::ColorSpec>& targetSpec,
        const lumf::ImageOrigin& origin, std::shared_ptr<LobeImages>& clearcoatLobeImages,
        ov::ProgressListener* progress);
    void bindMaterialTextures(GLSLShaderProgram& program, int& textureUnit, bool suppressMipmaps);
    void setNameWithClass(const std::string& materialName);

    std::shared_ptr<CPUDecoderInterface> m_cpuDecoder;
    TextureDecoderPtr m_textureDecoder;
    std::vector<TextureDecoderPtr> m_layerDecoders;
    std::shared_ptr<DiffuseMaterial> m_fallbackMaterial;
    lumf::LumfVersion m_version { -1, -1, -1 };
    lumf::RepresentationClass m_representationClass;
    bool m_hasTransmission = false;
    bool m_hasAlpha = false;
    bool m_isVolumetric = false;
    boost::shared_ptr<const lumf::resource::NonSpectralColorSpec> m_colorSpec;
    ov::SpectrumArray m_exampleSpectra;
    std::vector<std::unique_ptr<Texture>> m_textures;
    float m_displacementLevel = 0.0f;
    std::shared_ptr<LobeImages> m_clearcoatLobeImages;
    UniformMap m_uniformValues;
    std::vector<std::pair<int, unsigned>> m_textureSlots;
    std::vector<ResolvedProgram> m_resolvedPrograms;
    std::shared_ptr<const Source> m_source;
    MatrixXdR m_resampledSpectra;
};

class LumfMaterial::LumfBlobSource final : public LumfMaterial::Source {
public:
    LumfBlobSource(std::vector<char> bytes, std::string materialName, int representationIndex,
        std::wstring path);
    std::string getMaterialName() const override { return m_materialName; }
    int getRepresentationIndex() const override { return m_representationIndex; }
    std::wstring getSourceLabel() const override { return m_path; }
    int getFileRepresentationIndex() const override
    {
        return m_path.empty() ? -1 : m_representationIndex;
    }
    const std::vector<char>& getBytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
    std::string m_materialName;
    int m_representationIndex;
    std::wstring m_path;
};

class LumfMaterial::LumfItemSource final : public LumfMaterial::Source {
public:
    LumfItemSource(std::shared_ptr<lumf::resource::LumfMaterialItem> item, int representationIndex);
    std::string getMaterialName() const override;
    int getRepresentationIndex() const override { return m_representationIndex; }
    std::wstring getSourceLabel() const override;
    int getFileRepresentationIndex() const override;
    const std::shared_ptr<lumf::resource::LumfMaterialItem>& getMaterialItem() const
    {
        return m_item;
    }

private:
    std::shared_ptr<lumf::resource::LumfMaterialItem> m_item;
    int m_representationIndex;
};

} // namespace MIRAVEL::mview
