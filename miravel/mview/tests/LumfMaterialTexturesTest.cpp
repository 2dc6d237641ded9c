/*
 * Checks how LumfMaterial::createTexture turns the image lists of a decoder's texture record into
 * a texture, and which displacement level it derives on the way. A stub decoder carries hand-made
 * records, so no representation has to be loaded: each test fills a record, puts it in the decoder
 * and asks for the texture at index 0. The results are then read from the texture or, for the
 * displacement level, from the material itself.
 */
#include <miravel/mview/LumfMaterial.h>

#include <miravel/decode/TextureDecoder.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using lumf::decoding::v1_9::detail::TextureRecord;

/// A texture decoder of a made-up class handing out the records a test
/// puts in.
class RecordDecoder final : public decode::TextureDecoder {
public:
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(std::wstring(L"MadeUpRecords"));
    }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode*, const decode::ColorSpecPtr&,
        const lumf::ImageOrigin&, int, ov::ProgressListener*) override
    {
        return false;
    }
    // Hands out the inherited list by reference, so what a test appends here is what createTexture
    // finds under the same index.
    std::vector<TextureRecord>& records() { return m_textures; }
};

// Builds a one-channel square image. The depth stands for the slices of a volume or, when the
// record is marked as an array, for its layers.
template <typename T> utils::Texture<T> image(std::uint64_t side, std::uint64_t depth)
{
    return utils::Texture<T>(ov::Image<T>(side, side, depth, 1));
}

TEST(LumfMaterialTextures, RecordsBecomeTexturesOfTheirShape)
{
    enum class Kind { half, floats, bytes, halfAndFloat };
    // The number of depths is the number of images in the record and thus the expected level
    // count. The target follows from the depth, 1 giving a 2D texture and more a 3D one, unless
    // the array flag is set: depth 3 then means three layers on one level.
    const struct {
        const char* title;
        Kind kind;
        std::vector<std::uint64_t> depths;
        bool isArray;
        unsigned int target;
        int levels;
        unsigned int componentType;
    } cases[] = {
        { "one image of depth 4", Kind::half, { 4 }, false, GL_TEXTURE_3D, 1, GL_HALF_FLOAT },
        { "two images of depth 1", Kind::half, { 1, 1 }, false, GL_TEXTURE_2D, 2, GL_HALF_FLOAT },
        { "array of one image", Kind::half, { 3 }, true, GL_TEXTURE_2D_ARRAY, 1, GL_HALF_FLOAT },
        { "one flat float image", Kind::floats, { 1 }, false, GL_TEXTURE_2D, 1, GL_FLOAT },
        { "two byte volumes", Kind::bytes, { 2, 2 }, false, GL_TEXTURE_3D, 2, GL_UNSIGNED_BYTE },
        { "half before float", Kind::halfAndFloat, { 1 }, false, GL_TEXTURE_2D, 1, GL_HALF_FLOAT },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        RecordDecoder decoder;
        TextureRecord record;
        record.name = "someTex";
        record.isTextureArray = entry.isArray;
        record.minFilter = GL_LINEAR_MIPMAP_LINEAR;
        std::uint64_t side = 4;
        for (const auto depth : entry.depths) {
            // The mixed kind fills both the half and the float list, which shows that the half
            // images take precedence when both are present.
            if (entry.kind == Kind::half || entry.kind == Kind::halfAndFloat)
                record.halfImages.push_back(image<Imath::half>(side, depth));
            if (entry.kind == Kind::floats || entry.kind == Kind::halfAndFloat)
                record.floatImages.push_back(image<float>(side, depth));
            if (entry.kind == Kind::bytes)
                record.byteImages.push_back(image<unsigned char>(side, depth));
            // Successive images form a mipmap chain, so the side halves: two depths give images of
            // side 4 and 2.
            side /= 2;
        }
        decoder.records().push_back(record);
        LumfMaterial material;
        LumfMaterial::Texture texture;
        material.createTexture(decoder, 0, texture);
        EXPECT_EQ(texture.name, "someTex");
        EXPECT_EQ(texture.minFilter, unsigned(GL_LINEAR_MIPMAP_LINEAR));
        EXPECT_EQ(texture.getTarget(), entry.target);
        EXPECT_EQ(texture.getLevelCount(), entry.levels);
        EXPECT_EQ(texture.getComponentType(), entry.componentType);
        EXPECT_TRUE(texture.hasHostData());
    }
}

TEST(LumfMaterialTextures, ARecordWithoutImagesIsRefused)
{
    RecordDecoder decoder;
    decoder.records().emplace_back();
    LumfMaterial material;
    LumfMaterial::Texture texture;
    try {
        material.createTexture(decoder, 0, texture);
        // FAIL returns from the test rather than throwing, so the handler below sees only what
        // createTexture throws.
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "getTexture did not return a valid texture");
    }
}

TEST(LumfMaterialTextures, DisplacementLevelIsTheOnePercentQuantileOfHalfValues)
{
    const struct {
        const char* title;
        std::size_t count;
        bool asFloat;
        // The values are 0 to 999 in the first case, so one percent of them, the ten values 0 to
        // 9, lie below the expected 10. With 50 values one percent is less than one value and the
        // level is the smallest, 0. Float images leave the level at 0 whatever they hold.
        float level;
    } cases[] = {
        { "1000 values", 1000, false, 10.0f },
        { "fewer than 100 values", 50, false, 0.0f },
        { "float images", 1000, true, 0.0f },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        std::vector<float> values(entry.count);
        std::iota(values.begin(), values.end(), 0.0f);
        // Shuffling makes sure that the level comes from the order of the values and not from
        // their position in the image. The fixed seed keeps runs repeatable.
        std::shuffle(values.begin(), values.end(), std::mt19937(7));
        TextureRecord record;
        record.name = "displacementTex";
        if (entry.asFloat) {
            ov::Image<float> heights(entry.count, 1, 1, 1);
            std::copy(values.begin(), values.end(), heights.getData());
            record.floatImages.emplace_back(std::move(heights));
        } else {
            ov::Image<Imath::half> heights(entry.count, 1, 1, 1);
            // Half floats hold each integer up to 2048 exactly, so the values survive the
            // conversion and the level can be compared without a tolerance.
            std::transform(values.begin(), values.end(), heights.getData(),
                [](float value) { return Imath::half(value); });
            record.halfImages.emplace_back(std::move(heights));
        }
        RecordDecoder decoder;
        decoder.records().push_back(record);
        LumfMaterial material;
        LumfMaterial::Texture texture;
        material.createTexture(decoder, 0, texture);
        EXPECT_EQ(material.getDisplacementLevel(), entry.level);
    }
}

} // namespace
} // namespace MIRAVEL::mview
