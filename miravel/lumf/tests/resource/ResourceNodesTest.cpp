/*
 * Checks how a Resource is built from the operator nodes of a material file and how it is written
 * back to them. The file-based tests assemble a small file with OperatorTestFile: data, uniform or
 * spectrum nodes go into the resources, and an operator under a representation locates them by
 * name. The operator is then read by the Resource constructor, createFromOperatorNode,
 * fromOperatorNode or initFromOperatorNode, which report a failed read in different ways. Results
 * are judged by components, size, origin, channel names, color spec and sampled values. Tests that
 * reopen the file keep a node's path and look the node up again, because the earlier pointers
 * belong to the tree from before the reopen.
 */
#include "../LumfLogCapture.h"
#include "../OperatorTestFile.h"
#include "../ResourceOperatorTestSupport.h"

#include <miravel/utils/Texture.h>

#include <lumf/MaterialFileError.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Resource.h>

#include <ov/image/Image.h>

#include <boost/make_shared.hpp>
#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using lumf::test::OperatorFile;
using lumf::test::OperatorTestFile;
using lumf::test::writeFloat;

// Shared by the tests that need a plain representation. The parameter name given beside it, such
// as "Color", "Normal" or "Height", selects the semantic and with it the defaults expected.
const std::string lambertTypeKey = "com.orvane.LambertDiffuseModel";

/// A uniform resource of `values` in the material's resources.
LumfUniformNode& addUniform(
    OperatorTestFile& file, const std::string& name, const std::vector<float>& values)
{
    auto& uniform = file.add<LumfUniformNode>(name, LumfUniformNode::staticTypeKey());
    // A failed write is only recorded as a test failure; the node is returned regardless, so the
    // caller carries on with a node that may hold no values.
    EXPECT_TRUE(uniform.writeUniform(values));
    return uniform;
}

void setSizeMM(LumfBaseNode& node, float width, float height)
{
    writeFloat(node, "WidthMM", width);
    writeFloat(node, "HeightMM", height);
}

/// The message of the std::runtime_error `read` throws; "" when it throws none.
template <class Read> std::string runtimeErrorOf(Read read)
{
    // Only std::runtime_error and its subclasses are turned into text. Another exception type
    // leaves the helper and fails the test, and an exception with an empty message looks the same
    // as no exception.
    try {
        read();
    } catch (const std::runtime_error& error) {
        // The return type is std::string, so the text is copied before the exception object, which
        // owns the characters, is destroyed.
        return error.what();
    }
    return {};
}

/// The value at (x, y) channel 0 of level 0 of component `component`.
float valueAt(const Resource& resource, std::size_t component, std::uint64_t x, std::uint64_t y)
{
    return (*resource.components.at(component)).at(0)(x, y, 0, 0);
}

// The location "Missing" has no node and is skipped, so the remaining images become components 0
// and 1, and the channel count is their sum, 3 + 1 = 4.
TEST(ResourceFromNodes, LookupOfTwoImagesGivesOneComponentPerLocation)
{
    OperatorTestFile file;
    setSizeMM(file.addData("A", { 4, 4, 3 }), 20.0F, 10.0F);
    setSizeMM(file.addData("B", { 2, 2, 1 }), 30.0F, 5.0F);
    auto& op = file.addOperator(
        file.addRepresentation(lambertTypeKey), "Color", { "A", "Missing", "B" });

    const Resource resource(&op);
    ASSERT_EQ(resource.components.size(), 2u);
    EXPECT_EQ(resource.getNumChannels(), 4u);
    EXPECT_TRUE(resource.isTexture);
    // Neither image measures 30 x 10 mm: each axis takes the larger value on its own, the width
    // from B (30 over 20) and the height from A (10 over 5).
    EXPECT_DOUBLE_EQ(resource.widthMM, 30.0);
    EXPECT_DOUBLE_EQ(resource.heightMM, 10.0);
    EXPECT_EQ(resource.parameterType, RepresentationParameterType::Color);
    EXPECT_EQ(resource.textureOrigin, ImageOrigin(ImageOrigin::TOP_LEFT));
    // Values 0, 1, 2, ... in stored order: row 1 of A starts at 4 * 3.
    EXPECT_FLOAT_EQ(valueAt(resource, 0, 0, 1), 12.0F);
    // Component 1 is B although B is the operator's third location. With two texels a row and one
    // channel, (1, 1) is value 1 * 2 + 1 = 3.
    EXPECT_FLOAT_EQ(valueAt(resource, 1, 1, 1), 3.0F);
}

// An operator none of whose locations can be read is reported differently by each entry point: the
// constructor throws and names a location, createFromOperatorNode returns null, and
// fromOperatorNode throws a general message.
TEST(ResourceFromNodes, WithoutReadableLocationTheConstructorNamesTheDefaultLocation)
{
    OperatorTestFile file;
    auto& representation = file.addRepresentation(lambertTypeKey);
    auto& dangling = file.addOperator(representation, "Color", { "Missing", "" });
    const std::string expected = "Initialization of resource \""
        + getDefaultResourceLocation(DiffuseColor, std::string()) + "\" failed.";
    // Makes sure the default location is not empty. Otherwise the next comparison would also
    // accept a message that names nothing.
    ASSERT_NE(expected, "Initialization of resource \"\" failed.");
    EXPECT_EQ(runtimeErrorOf([&] { Resource resource(&dangling); }), expected);
    EXPECT_FALSE(Resource::createFromOperatorNode(&dangling, false, false));
    EXPECT_EQ(runtimeErrorOf([&] { Resource::fromOperatorNode(&dangling, false, false); }),
        "Invalid resource from resource operator node");
    // Index 0 exists but names no node, while index 5 lies beyond the operator's two locations.
    // Both resolve to null and neither throws.
    EXPECT_EQ(Resource::resolveResourceLocation(dangling, 0), nullptr);
    EXPECT_EQ(Resource::resolveResourceLocation(dangling, 5), nullptr);
}

// A located node that exists but holds no data differs from a missing one: the read succeeds with
// a constant in place of the image, here the normal (0, 0, 1), without size or channel names.
TEST(ResourceFromNodes, EmptyDataFallsBackToTheSemanticDefault)
{
    OperatorTestFile file;
    file.add<LumfDataNode>("Empty", LumfDataNode::staticTypeKey());
    auto& representation = file.addRepresentation(lambertTypeKey);
    auto& op = file.addOperator(representation, "Normal", { "Empty" });

    const Resource resource(&op);
    ASSERT_EQ(resource.components.size(), 1u);
    EXPECT_FALSE(resource.isTexture);
    EXPECT_EQ(resource.getNumChannels(), 3u);
    float normal[3] = {};
    ASSERT_TRUE(resource.getValues(normal, 3, 0.5F, 0.5F, ImageOrigin(), 0, false, false, 0));
    EXPECT_EQ(std::vector<float>(normal, normal + 3), (std::vector<float> { 0.0F, 0.0F, 1.0F }));
    EXPECT_DOUBLE_EQ(resource.widthMM, 0.0);
    EXPECT_TRUE(resource.channelNames.empty());
}

// Spectral data is interpolated between neighbouring wavelengths: a list
// that repeats one or descends describes no spectra.
TEST(ResourceFromNodes, SpectrumWavelengthsThatDoNotStrictlyAscendGiveNoSpectralColorSpec)
{
    struct Case {
        const char* what;
        std::vector<float> wavelengths;
        bool spectral;
    };
    // The last two lists differ from the first only in order or repetition; length and stored
    // values stay equal, so the wavelengths alone decide the outcome.
    const Case cases[] = {
        { "ascending", { 400.0F, 550.0F, 700.0F }, true },
        { "repeated", { 400.0F, 550.0F, 550.0F }, false },
        { "descending", { 700.0F, 550.0F, 400.0F }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        auto& spectrum = file.add("Spectrum", LumfSpectrumNode::staticTypeKey());
        // One extent sizes both datasets, so a new case may list at most the three wavelengths for
        // which there are values below; a longer list would read past the end of that array.
        const std::uint64_t extent = c.wavelengths.size();
        const float values[] = { 0.25F, 0.5F, 0.75F };
        spectrum.writeData(
            "Wavelengths", c.wavelengths.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &extent);
        spectrum.writeData("Data", values, H5T_NATIVE_FLOAT, sizeof(float), 1, &extent);
        auto& op
            = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "Spectrum" });
        for (const bool convertSpectral : { false, true }) {
            SCOPED_TRACE(convertSpectral ? "converted" : "as stored");
            const Resource resource(&op, false, convertSpectral);
            const ColorSpecPtr& spec = resource.getColorSpec();
            // A null spec counts as not spectral. Of the six combinations only the ascending list
            // read without conversion expects a spectral spec; converting removes it even from a
            // valid list.
            EXPECT_EQ(spec && spec->isSpectral(), c.spectral && !convertSpectral);
        }
    }
}

// The image has three channels but the attached spec, made from one wavelength, describes one. The
// read still succeeds, replaces the spec by sRGB,E and logs the replacement.
TEST(ResourceFromNodes, ColorSpecOfAnotherChannelCountGivesWayToSRGB)
{
    OperatorTestFile file;
    file.addData("A", { 2, 2, 3 });
    auto& op = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "A" });
    const ColorSpecPtr single = ColorSpec::fromSpectralWavelengthList({ 550.0F }, "single");
    LumfColorSpecNode* specNode
        = single->writeToFile(&file.file(), ColorSpec::requiredVersionForSpectral());
    ASSERT_NE(specNode, nullptr);
    setLocatedColorSpec(op, specNode, ResourceLocation(ResourceLocation::Default));

    // The capture has to exist before the resource is read, since the message is emitted during
    // construction. The comparison is with the whole list, so an additional log line fails the
    // test too.
    LumfLogCapture log;
    const Resource resource(&op);
    ASSERT_TRUE(resource.getColorSpec());
    EXPECT_EQ(resource.getColorSpec()->name, ColorSpec::sRGB_E()->name);
    EXPECT_EQ(log.lines(),
        (std::vector<std::wstring> { L"Resource (3 channels) has a non-matching color spec (1 "
                                     L"channels), assuming sRGB,E instead" }));
}

// Unlike the one-channel spec on a three-channel image, a list of nine wavelengths for eight
// channels gets no sRGB substitute: the read fails, whether or not conversion is asked for.
TEST(ResourceFromNodes, WavelengthListOfAnotherLengthThanTheChannelsIsRefused)
{
    OperatorTestFile file;
    file.addData("A", { 2, 2, 8 });
    auto& op = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "A" });
    std::vector<float> wavelengths;
    // Gives 400, 430, ... 640, which ascends strictly, so the count is the only thing wrong with
    // the list.
    for (int i = 0; i < 9; ++i)
        wavelengths.push_back(400.0F + 30.0F * static_cast<float>(i));
    const ColorSpecPtr nine = ColorSpec::fromSpectralWavelengthList(wavelengths, "nine");
    LumfColorSpecNode* specNode
        = nine->writeToFile(&file.file(), ColorSpec::requiredVersionForSpectral());
    ASSERT_NE(specNode, nullptr);
    setLocatedColorSpec(op, specNode, ResourceLocation(ResourceLocation::Default));
    for (const bool convertSpectral : { false, true }) {
        LumfLogCapture log;
        EXPECT_FALSE(Resource::createFromOperatorNode(&op, false, convertSpectral))
            << convertSpectral;
    }
}

TEST(ResourceFromNodes, DeclaredWavelengthCountBeyondTheStoredDataIsNotAllocated)
{
    OperatorTestFile file;
    const ColorSpecPtr three = ColorSpec::fromSpectralWavelengthList({ 450, 550, 650 }, "three");
    LumfColorSpecNode* specNode
        = three->writeToFile(&file.file(), ColorSpec::requiredVersionForSpectral());
    ASSERT_NE(specNode, nullptr);
    // The valid dataset has to go first, because HDF5 cannot create a second object under the same
    // name in a group.
    ASSERT_TRUE(specNode->removeData("Wavelengths"));
    // 2^31 wavelengths declared in chunks that were never written.
    const hsize_t declared = hsize_t(1) << 31;
    // Chunks take up storage only once they are written, so the file stays small although 2^31
    // floats of 4 bytes would need 8 GiB in memory. A reader that sized its buffer by the declared
    // extent would request all of that.
    const hsize_t chunk = 1024;
    const hid_t space = H5Screate_simple(1, &declared, nullptr);
    const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(creation, 1, &chunk);
    const hid_t dataset = H5Dcreate2(specNode->getGroupId(), "Wavelengths", H5T_NATIVE_FLOAT, space,
        H5P_DEFAULT, creation, H5P_DEFAULT);
    ASSERT_GE(dataset, 0);
    // The ids are released before the file is reopened, since an open HDF5 object id can keep the
    // underlying file open.
    H5Dclose(dataset);
    H5Pclose(creation);
    H5Sclose(space);
    // The path is taken while the node is still valid; after the reopen the node is found again
    // through it.
    const std::string specPath = specNode->getPath();
    file.reopen(true);
    LumfLogCapture log;
    const ColorSpecPtr read = ColorSpec::fromNode(file.file().getNodeByPath(specPath), false);
    // The read does not fail altogether: a spec object is returned, but with no channels, so
    // callers cannot take a non-null spec as proof that it describes any.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getNumChannels(), 0u);
}

// No physical size is stored for this node, yet the resource reports 10 x 10 mm and counts as a
// texture. The channel names come from the semantic because the file gives none.
TEST(ResourceFromNodes, UniformDataBecomesATextureOfTenMillimetres)
{
    OperatorTestFile file;
    addUniform(file, "U", { 0.25F, 0.5F, 0.75F });
    auto& op
        = file.addOperator(file.addRepresentation("com.orvane.TabulatedBrdf"), "Data", { "U" });

    const Resource resource(&op);
    EXPECT_TRUE(resource.isTexture);
    EXPECT_DOUBLE_EQ(resource.widthMM, 10.0);
    EXPECT_DOUBLE_EQ(resource.heightMM, 10.0);
    EXPECT_EQ(resource.channelNames, getResourceSemanticChannelNames(TabulatedBrdfData));
}

TEST(ResourceFromNodes, ChannelNamesStayWhenExactlyOneOfSizeAndUVHolds)
{
    struct Case {
        std::vector<std::wstring> names;
        float widthMM;
        bool kept;
    };
    // The stored names survive when either the size is non-zero or the names include U and V, but
    // not both. With U, V, W at 12 mm both hold, and with R, G, B at 0 mm neither does, so the
    // names of the diffuse color semantic are used.
    const Case cases[] = {
        { { L"U", L"V", L"W" }, 0.0F, true },
        { { L"U", L"V", L"W" }, 12.0F, false },
        { { L"R", L"G", L"B" }, 12.0F, true },
        { { L"R", L"G", L"B" }, 0.0F, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widthMM);
        OperatorTestFile file;
        auto& data = file.addData("A", { 2, 2, 3 });
        setSizeMM(data, c.widthMM, c.widthMM);
        auto& op = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "A" });
        // The names live in the operator's metadata node rather than in the image node, and that
        // node is created here on demand.
        getOrCreateMetaDataNode(op, true)->writeWStringListData("Dimensions", c.names);

        const Resource resource(&op);
        EXPECT_EQ(resource.channelNames,
            c.kept ? c.names : getResourceSemanticChannelNames(DiffuseColor));
        // The origin follows the size alone: a zero width leaves it unset whichever channel names
        // are stored.
        EXPECT_EQ(resource.textureOrigin.isSet(), c.widthMM != 0.0F);
    }
}

// Subtraction shows both the order and the grouping: (10 - 3) - 2 = 5, while grouping from the
// right would give 10 - (3 - 2) = 9.
TEST(ResourceFromNodes, ArithmeticOperatorAppliesItsOperandsInOrder)
{
    OperatorTestFile file;
    addUniform(file, "A", { 10.0F });
    addUniform(file, "B", { 3.0F });
    addUniform(file, "C", { 2.0F });
    auto& representation = file.addRepresentation(lambertTypeKey);
    auto& sub = file.addOperator<LumfArithmeticResourceOperatorNode>(representation, "Color");
    sub.writeStringData("Operation", L"sub");
    LumfBaseNode& operands = OperatorFile::operandsOf(sub);
    const char* names[] = { "A", "B", "C" };
    // The operands are children named "0", "1" and "2", and each is a lookup operator of its own
    // with a single location.
    for (int i = 0; i < 3; ++i)
        OperatorFile::addLookup(operands, std::to_string(i), { names[i] });

    const ResourcePtr resource = Resource::createFromOperatorNode(&sub, false, false);
    ASSERT_TRUE(resource);
    float value = 0.0F;
    ASSERT_TRUE(resource->getValues(&value, 1, 0.0F, 0.0F, ImageOrigin(), 0, false, false, 0));
    EXPECT_FLOAT_EQ(value, 5.0F);

    // One operand stands for itself, whatever the operation.
    auto& single = file.addOperator<LumfArithmeticResourceOperatorNode>(representation, "Normal");
    // No "Operation" is written for this operator, so the read must not depend on one when there
    // is a single operand; B's value 3 comes through unchanged.
    OperatorFile::addLookup(OperatorFile::operandsOf(single), "0", { "B" });
    const ResourcePtr alone = Resource::createFromOperatorNode(&single, false, false);
    ASSERT_TRUE(alone);
    EXPECT_FLOAT_EQ(alone->getMeanValue(), 3.0F);
}

TEST(ResourceFromNodes, CombinationTheArithmeticRefusesFailsTheRead)
{
    OperatorTestFile file;
    file.addData("Two", { 2, 2, 2 });
    file.addData("Three", { 2, 2, 3 });
    auto& representation = file.addRepresentation(lambertTypeKey);
    auto& mul = file.addOperator<LumfArithmeticResourceOperatorNode>(representation, "Height");
    mul.writeStringData("Operation", L"mul");
    LumfBaseNode& operands = OperatorFile::operandsOf(mul);
    auto* two = OperatorFile::addLookup(operands, "0", { "Two" });
    auto* three = OperatorFile::addLookup(operands, "1", { "Three" });

    // Each operand reads; their channel counts cannot be matched.
    Resource a;
    // Reading both operands on their own first shows that the later failure comes from combining
    // two channels with three, not from unreadable data.
    Resource b;
    ASSERT_TRUE(a.initFromOperatorNode(two, false, false));
    ASSERT_TRUE(b.initFromOperatorNode(three, false, false));
    // The operator is applied to a temporary copy, so a keeps the state it was read with.
    ASSERT_FALSE(Resource(a).applyOperator(b, ResourceOperatorType(ResourceOperatorType::Mul)));

    Resource combined;
    // The same refusal reaches the caller in three forms: false from initFromOperatorNode, null
    // from createFromOperatorNode and an exception from fromOperatorNode.
    EXPECT_FALSE(combined.initFromOperatorNode(&mul, false, false));
    EXPECT_FALSE(Resource::createFromOperatorNode(&mul, false, false));
    EXPECT_EQ(runtimeErrorOf([&] { Resource::fromOperatorNode(&mul, false, false); }),
        "Invalid resource from resource operator node");
    // The operand resources themselves are untouched by the failed read.
    Resource again;
    ASSERT_TRUE(again.initFromOperatorNode(two, false, false));
    EXPECT_EQ(again.getNumChannels(), 2u);
}

/// Datasets the node writers never make, written through HDF5 directly.
void writeRawData(LumfBaseNode& node, const std::vector<hsize_t>& shape, bool allocate)
{
    const hid_t space = H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    // Chunks of one element let a dataset declare extents far beyond what could be stored, since
    // untouched chunks occupy no space. Without this, the default contiguous layout is used.
    if (!allocate) {
        // HDF5 requires the chunk to have the same rank as the dataspace, hence one entry for each
        // extent.
        const std::vector<hsize_t> chunk(shape.size(), 1);
        H5Pset_chunk(properties, static_cast<int>(chunk.size()), chunk.data());
    }
    // No values are written in either mode. Reading an allocated dataset yields the default fill
    // value 0, so callers can check dimensions but not distinct contents.
    const hid_t dataset = H5Dcreate2(
        node.getGroupId(), "Data", H5T_NATIVE_FLOAT, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    H5Dclose(dataset);
    H5Pclose(properties);
    H5Sclose(space);
}

/// A lookup operator of a diffuse colour locating one data resource whose
/// "Data" has `shape` (unallocated when `allocate` is false) and "Layout".
LumfResourceLookupOperatorNode& addRawDataOperator(OperatorTestFile& file,
    const std::vector<hsize_t>& shape, bool allocate, const std::vector<std::wstring>& layout)
{
    auto& data = file.add<LumfDataNode>("Bad", LumfDataNode::staticTypeKey());
    writeRawData(data, shape, allocate);
    // An empty list means that the "Layout" dataset is absent, which is not the same as one stored
    // without entries.
    if (!layout.empty())
        data.writeWStringListData("Layout", layout);
    return file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "Bad" });
}

TEST(ResourceFromNodes, HostileResourceNodesFailTheReadCleanly)
{
    // With 64-bit extents huge * huge is 2^80, which wraps to 0, so an unchecked product would
    // look like an empty dataset. In contrast huge * 2 * 3 fits in 64 bits but stands for about 24
    // TiB of floats.
    constexpr hsize_t huge = hsize_t(1) << 40;
    struct Case {
        const char* what;
        std::vector<hsize_t> shape;
        bool allocate;
        std::vector<std::wstring> layout;
    };
    const Case cases[] = {
        { "zero extent", { 2, 0, 3 }, true, {} },
        { "extents whose product overflows", { huge, huge, 3 }, false, {} },
        { "extents far beyond any stored data", { huge, 2, 3 }, false, {} },
        { "layout longer than the data", { 2, 2, 3 }, true, { L"V", L"U", L"C", L"X" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        auto& op = addRawDataOperator(file, c.shape, c.allocate, c.layout);
        // These malformed datasets are reported just like a location without a node: the
        // constructor names the default diffuse color location, and createFromOperatorNode returns
        // null.
        EXPECT_EQ(runtimeErrorOf([&] { Resource resource(&op); }),
            "Initialization of resource \"" + getDefaultResourceLocation(DiffuseColor, {})
                + "\" failed.");
        EXPECT_FALSE(Resource::createFromOperatorNode(&op, false, false));
    }
}

// A NaN or infinite uniform value or physical size would reach every pixel
// the material covers: the read refuses it with the file's format error.
TEST(ResourceFromNodes, NonFiniteValuesAndSizesAreRefused)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<float> uniform; ///< empty: a 2 x 2 image of that size
        float widthMM, heightMM;
    };
    // The rows with uniform values leave the size at zero because no size is written for them. The
    // image rows pair one non-finite length with a finite one, so width and height are checked
    // separately.
    const Case cases[] = {
        { "NaN colour channel", { 0.5F, nan, 0.5F }, 0.0F, 0.0F },
        { "infinite colour channel", { -inf, 0.5F, 0.5F }, 0.0F, 0.0F },
        { "infinite width", {}, inf, 10.0F },
        { "NaN height", {}, 10.0F, nan },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        LumfBaseNode* stored = nullptr;
        if (c.uniform.empty()) {
            stored = &file.addData("R", { 2, 2, 3 });
            setSizeMM(*stored, c.widthMM, c.heightMM);
        } else {
            stored = &addUniform(file, "R", c.uniform);
        }
        // The expected message names the node that holds the value, not the operator through which
        // it was read.
        const std::string storedPath = stored->getPath();
        auto& op = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "R" });
        // The specific exception type is caught here instead of going through runtimeErrorOf, so
        // another error fails the test even if its text were similar. A read that ends normally is
        // failed explicitly.
        try {
            Resource resource(&op);
            ADD_FAILURE() << "read without error";
        } catch (const MaterialFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                "Resource \"" + storedPath + "\" holds a value that is not a finite number.");
        }
    }
}

TEST(ResourceFromNodes, UnusualRanksReadAsTheDataLayerLaysThemOut)
{
    struct Case {
        const char* what;
        std::vector<hsize_t> shape;
        std::vector<std::wstring> layout;
        ov::ImageDimensions expected;
    };
    // Shapes are in stored order with rows first, whereas the expected dimensions start with the
    // width: { 2, 3 } becomes 3 wide and 2 high. Beyond two axes the rest multiply into channels,
    // so { 1, 1, 2, 2, 1 } gives 2 * 2 * 1 = 4.
    const Case cases[] = {
        { "rank 1: one texel of all values", { 6 }, {}, { 1, 1, 1, 6 } },
        { "rank 2: one channel", { 2, 3 }, {}, { 3, 2, 1, 1 } },
        { "rank 5: axes after the first two are channels", { 1, 1, 2, 2, 1 }, {}, { 1, 1, 1, 4 } },
        { "layout naming no axis: stored order", { 2, 2, 3 }, { L"A", L"B", L"C" },
            { 2, 2, 1, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        auto& op = addRawDataOperator(file, c.shape, true, c.layout);
        const Resource resource(&op);
        EXPECT_EQ(resource.getDimensions(0), c.expected);
    }
}

// Only the position in the node tree counts. "A" is never created in this file, so the check works
// on operators that could not be read.
TEST(ResourceFromNodes, UpperLayerIsAnOperandOfALayeringOperatorBeforeItsLast)
{
    OperatorTestFile file;
    auto& layering = file.addRepresentation("com.orvane.LayeringOperator");
    LumfRepresentationNode* upper = lumf::test::addOperand(layering, 0, lambertTypeKey);
    LumfRepresentationNode* lower = lumf::test::addOperand(layering, 1, lambertTypeKey);
    // addOperand returns pointers, so both are checked before they are dereferenced below.
    ASSERT_TRUE(upper && lower);
    auto& inUpper = file.addOperator(*upper, "Color", { "A" });
    auto& inLower = file.addOperator(*lower, "Color", { "A" });
    auto& outside = file.addOperator(file.addRepresentation(lambertTypeKey), "Color", { "A" });
    EXPECT_TRUE(Resource::isInUpperLayer(&inUpper));
    EXPECT_FALSE(Resource::isInUpperLayer(&inLower));
    EXPECT_FALSE(Resource::isInUpperLayer(&outside));
    EXPECT_FALSE(Resource::isInUpperLayer(nullptr));
}

// Neither the order of the names nor an extra one matters; U without V is not enough, and an empty
// list has no UV channels.
TEST(ResourceFromNodes, HasUVChannelsNeedsBothNames)
{
    EXPECT_TRUE(Resource::hasUVChannels({ L"V", L"W", L"U" }));
    EXPECT_FALSE(Resource::hasUVChannels({ L"U", L"W" }));
    EXPECT_FALSE(Resource::hasUVChannels({}));
}

TEST(ResourceFromNodes, DefaultResourcesCarryTheSemanticDefault)
{
    const ResourcePtr color = Resource::makeDefaultResource(DiffuseColor, false, 3, nullptr);
    ASSERT_TRUE(color);
    EXPECT_FALSE(color->isTexture);
    EXPECT_EQ(color->getColorSpec(), ColorSpec::sRGB_E());
    EXPECT_FLOAT_EQ(color->getMeanValue(), getResourceSemanticDefault(DiffuseColor, false));

    // A normal's default is a vector instead of one repeated value, so it is compared channel by
    // channel, and it carries no color spec.
    const ResourcePtr normal = Resource::makeDefaultResource(DiffuseNormal, false, 3, nullptr);
    float value[3] = {};
    ASSERT_TRUE(normal->getValues(value, 3, 0.0F, 0.0F, ImageOrigin(), 0, false, false, 0));
    EXPECT_EQ(std::vector<float>(value, value + 3), (std::vector<float> { 0.0F, 0.0F, 1.0F }));
    EXPECT_FALSE(normal->getColorSpec());

    const ResourcePtr transmission
        = Resource::makeDefaultResource(TransmissionColor, true, 3, nullptr);
    EXPECT_FLOAT_EQ(transmission->getMeanValue(), 1.0F);

    // A color semantic refuses a single channel with an exception; no default of another width is
    // made up.
    EXPECT_EQ(
        runtimeErrorOf([] { Resource::makeDefaultResource(DiffuseColor, false, 1, nullptr); }),
        "Mismatching number of color channels!");
}

/// Two components of 2 x 2 (values 0..3, then 10..13) written into a new
/// lookup operator.
Resource twoComponentTexture()
{
    Resource resource;
    for (float offset : { 0.0F, 10.0F }) {
        // Each pass allocates its own level list, so filling the second component cannot overwrite
        // the values of the first.
        auto levels = boost::make_shared<LevelList>(1, FloatTexture(2, 2, 1, 1));
        for (int i = 0; i < 4; ++i)
            levels->front().getData()[i] = offset + static_cast<float>(i);
        resource.addComponent(levels, {}, {});
    }
    // These fields are set by hand after the components are added. Size, origin and parameter type
    // are given distinctive values so that the round trip shows they were stored; BOTTOM_LEFT, for
    // one, differs from the TOP_LEFT that a plain image read yields.
    resource.isTexture = true;
    resource.widthMM = 8.0;
    resource.heightMM = 4.0;
    resource.parameterType = RepresentationParameterType(RepresentationParameterType::Height);
    resource.textureOrigin = ImageOrigin(ImageOrigin::BOTTOM_LEFT);
    resource.channelNames = getResourceSemanticChannelNames(DiffuseHeight);
    return resource;
}

TEST(ResourceFromNodes, WrittenResourceReadsBackTheSame)
{
    OperatorTestFile file;
    // The operator starts without locations, so the two counted after the write were added by it,
    // one for each component.
    auto& op = file.addOperator(file.addRepresentation(lambertTypeKey), "Height", {});
    const Resource written = twoComponentTexture();
    ASSERT_TRUE(written.writeToNode(&op, ResourceLocation(ResourceLocation::Default)));
    EXPECT_EQ(getNumResourceLocations(op), 2u);
    const Resource read(&op);
    ASSERT_EQ(read.components.size(), 2u);
    // In a 2 x 2 image (1, 1) is value 3 and (0, 1) is value 2; the second component adds its
    // offset, giving 10 + 2 = 12. Swapped axes or components would change these numbers.
    EXPECT_FLOAT_EQ(valueAt(read, 0, 1, 1), 3.0F);
    EXPECT_FLOAT_EQ(valueAt(read, 1, 0, 1), 12.0F);
    EXPECT_DOUBLE_EQ(read.widthMM, 8.0);
    EXPECT_DOUBLE_EQ(read.heightMM, 4.0);
    EXPECT_EQ(read.textureOrigin, ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    EXPECT_EQ(read.parameterType, RepresentationParameterType::Height);
    EXPECT_EQ(read.channelNames, getResourceSemanticChannelNames(DiffuseHeight));

    // A resource without components has nothing to store, and writeToNode reports that by
    // returning false.
    EXPECT_FALSE(Resource().writeToNode(&op, ResourceLocation(ResourceLocation::Default)));
}

TEST(ResourceFromNodes, ReadOnlyFilesTakeNoResource)
{
    OperatorTestFile file;
    // The operator is created while the file is still writable, and only its path is kept across
    // the reopen.
    const std::string operatorPath
        = file.addOperator(file.addRepresentation(lambertTypeKey), "Height", {}).getPath();
    file.reopen(true);
    auto* op = dynamic_cast<LumfResourceOperatorNode*>(file.file().getNodeByPath(operatorPath));
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(
        twoComponentTexture().writeToNode(op, ResourceLocation(ResourceLocation::Default)));
    // A refused write must not leave a partial result, so the operator still has no locations.
    EXPECT_EQ(getNumResourceLocations(*op), 0u);
}

TEST(ResourceFromNodes, VersionZeroFilesStoreImagesInTheirLegacyHandedness)
{
    struct Case {
        const char* what;
        std::uint8_t rightHanded;
        bool flipped;
    };
    const Case cases[] = {
        { "left-handed record: TOP_LEFT differs from the resource's origin", 0, true },
        { "right-handed record: BOTTOM_LEFT as the resource", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorTestFile file;
        // The version is set before anything is written, because the way the image is stored
        // depends on it.
        file.file().setVersion(LumfVersion { 0, 9, 0 });
        auto& representation = file.addRepresentation(lambertTypeKey);
        auto& record = file.add<LumfBaseNode>(
            "Processing", LumfProcessingInfoNode::staticTypeKey(), &file.material());
        const std::uint64_t one = 1;
        record.writeBooleanData("RightHanded", &c.rightHanded, 1, &one);
        // The handedness record is reached through this link from the representation that owns the
        // operator, so it must be in place before the write.
        representation.writeLink("ProcessingInfo", record.getPath());
        auto& op = file.addOperator(representation, "Height", { "P", "Q" });

        // One component of two channels: location i takes channel i.
        Resource resource;
        auto levels = boost::make_shared<LevelList>(1, FloatTexture(1, 2, 1, 2));
        const float values[] = { 1.0F, 2.0F, 3.0F, 4.0F }; // rows (1, 2) and (3, 4)
        std::copy(values, values + 4, levels->front().getData());
        resource.addComponent(levels, {}, {});
        resource.isTexture = true;
        resource.textureOrigin = ImageOrigin(ImageOrigin::BOTTOM_LEFT);
        ASSERT_TRUE(resource.writeToNode(&op, ResourceLocation(ResourceLocation::Default)));

        // The write has to store the channels under the names the operator already located, so
        // both nodes are looked up by those names in the resources.
        auto* p = dynamic_cast<LumfResourceNode*>(file.resources().getChild("P"));
        auto* q = dynamic_cast<LumfResourceNode*>(file.resources().getChild("Q"));
        ASSERT_TRUE(p && q);
        ov::Image<float> first;
        ov::Image<float> second;
        ASSERT_TRUE(p->readTexture(first, 0, true));
        ASSERT_TRUE(q->readTexture(second, 0, true));
        // P holds channel 0, the values 1 and 3, and Q holds channel 1, the values 2 and 4. A flip
        // puts the second row first, so the first texels become 3 and 4 instead of 1 and 2.
        EXPECT_FLOAT_EQ(first(0, 0, 0, 0), c.flipped ? 3.0F : 1.0F);
        EXPECT_FLOAT_EQ(second(0, 0, 0, 0), c.flipped ? 4.0F : 2.0F);
        // No origin is stored with the image in a version 0 file; the row order depends on the
        // handedness record instead.
        EXPECT_FALSE(p->hasDataset("TextureOrigin"));
    }
}

} // namespace
} // namespace lumf::resource
