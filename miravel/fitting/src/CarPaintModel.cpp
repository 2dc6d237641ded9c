/*
 * Loads a car-paint node into a CarPaintData and derives what evaluation needs from it. The flakes
 * come first, then the clear coat, colour table, diffuse term, colour matrix, lobes and default
 * preset, each read by a helper that throws when required data is missing or malformed.
 * applyPresets then prepares the table and the flakes, copies known preset values into their
 * settings and measures the light spacing. A light interpolation stored with the material is
 * reused, otherwise the newly made one is stored there.
 */
#include <miravel/carpaint/CarPaintModel.h>

#include <miravel/carpaint/CarPaintError.h>

#include <miravel/utils/Logger.h>
#include <miravel/utils/Progress.h>

#include <lumf/ModelVariants.h>
#include <lumf/loaders/HemisphereLutNodeIo.h>
#include <lumf/node/ArrayDataset.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/PresetNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/node/SamplerNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/ModelAttributeReaders.h>

#include <boost/variant/get.hpp>

#include <H5Tpublic.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

using Error = CarPaintErrorOf<std::runtime_error>;
using Severity = ::base::logging::Severity;

const char* const lightInterpolationName = "FlakesLightInterp";
constexpr int integerKind = 2;
constexpr int floatKind = 3;

/// The binder's index and the radiance compression of the clear coat.
void readClearCoat(lumf::LumfCarpaintNode& carPaint, CarPaintBrdf& brdf)
{
    // Without a clear coat the index and model already in `brdf` stay as they are.
    lumf::LumfClearCoatFilterNode* coat = carPaint.getClearCoatFilter(false);
    if (!coat)
        return;
    float eta = 1.0f;
    // A missing or unreadable index counts as 1, which bends no ray.
    brdf.eta = coat->readFloatData("BinderIOR", &eta, 1) ? eta : 1.0f;
    // A NaN refracts every direction into NaN.
    if (!std::isfinite(brdf.eta))
        throw Error("Binder index of refraction is not a finite number.");
    std::uint8_t compression = 0;
    // Gives code 1 only if the flag can be read and is not zero. Code 2 does not come from the
    // coat; loadRepresentation sets it afterwards.
    brdf.model = coat->readData("UseSolidAngleCompression", &compression, 1, H5T_NATIVE_UINT8)
            && compression != 0
        ? 1
        : 0;
}

/// The tabulated BRDF's "Data" as the colour table: four non-zero extents
/// (theta_h, theta_d, phi_d, channels) that the table's counts can hold.
void readColorTable(lumf::LumfCarpaintNode& carPaint, CarPaintColorTable& table)
{
    lumf::LumfTabulatedBrdfNode* tabulated = carPaint.getTabulatedBrdf(false);
    if (!tabulated
        || lumf::resource::readTabulationTypeDataset(*tabulated)
            != MIRAVEL::decode::TabulatedBrdfType(
                TabulatedBrdfTypeBase::HalfDiffIsotropicNonreciprocal))
        throw Error("Incompatible TabulatedBrdf Node");
    std::vector<std::uint64_t> shape;
    if (!tabulated->getDataShape("Data", shape) || shape.size() != 4)
        throw Error("Corrupt TabulatedBrdf Node");
    std::uint64_t count = 1;
    for (const std::uint64_t extent : shape) {
        // Dividing the limit by the extent tests the product before it is formed. For 65536 x
        // 65536 the second step compares 65536 with 2147483647 / 65536 = 32767 and throws, so
        // `count` never leaves the range of int32.
        if (extent == 0 || extent > std::uint64_t(std::numeric_limits<std::int32_t>::max())
            || count > std::uint64_t(std::numeric_limits<std::int32_t>::max()) / extent)
            throw Error("Corrupt TabulatedBrdf Node");
        count *= extent;
    }
    // Fills the members as setFromParameterChunks does for its grid layout, so both sources are
    // evaluated by the same code.
    table.m_tabulated = true;
    table.m_thetaHalfCount = std::int32_t(shape[0]);
    table.m_thetaDifferenceCount = std::int32_t(shape[1]);
    table.m_phiDifferenceCount = std::int32_t(shape[2]);
    table.m_channels = std::int32_t(shape[3]);
    // Fits into int32 because the full product does and no extent is zero.
    table.m_stride = std::int32_t(shape[1] * shape[2]);
    table.m_values.assign(std::size_t(count), 0.0f);
    if (!tabulated->readFloatData("Data", table.m_values.data(), count))
        throw Error("Corrupt TabulatedBrdf Node");
}

/// The diffuse coefficient and the lookup that locates it.
lumf::LumfResourceLookupOperatorNode* readDiffuse(lumf::LumfCarpaintNode& carPaint, float& kd)
{
    const char* const message = "Diffuse color could not be read.";
    lumf::LumfLambertDiffuseModelNode* diffuse = carPaint.getLambertDiffuseModel(false);
    lumf::LumfResourceLookupOperatorNode* lookup
        = diffuse ? lumf::getColorLookupNode(*diffuse, false) : nullptr;
    if (!lookup)
        throw Error(message);
    // Only the first resource location is consulted, and it must hold exactly one value.
    lumf::LumfUniformNode* uniform
        = lumf::findUniformNodeByPath(*lookup, lumf::getResourceLocation(*lookup, 0));
    float value = 0.0f;
    if (!uniform || uniform->getDataSize("Data") != 1 || !uniform->readFloatData("Data", &value, 1))
        throw Error(message);
    kd = value;
    // The caller needs the lookup again, to find the colour specification that belongs to the
    // diffuse colour.
    return lookup;
}

void readLobes(lumf::LumfCarpaintNode& carPaint, CarPaintBrdf& brdf)
{
    const char* const message = "Corrupt SVBRDF Node";
    lumf::LumfCookTorranceSpecularModelNode* specular = carPaint.getCookTorranceModel(false);
    lumf::LumfResourceLookupOperatorNode* lobes
        = specular ? lumf::getLobesLookupNode(*specular, false) : nullptr;
    // A paint without a specular model or lobe lookup is valid and simply has no lobes.
    const std::size_t count = lobes ? lumf::getNumResourceLocations(*lobes) : 0;
    // Checked before the loop, since brdf.lobes is indexed up to `count`.
    if (count > std::size_t(CarPaintBrdf::maxLobes))
        throw Error(message);
    brdf.lobeCount = std::int32_t(count);
    for (std::size_t i = 0; i < count; ++i) {
        lumf::LumfUniformNode* uniform = lumf::findUniformResourceAt(*lobes, i);
        std::vector<float> values;
        if (!uniform || !lumf::readArrayDataset(*uniform, "Data", values))
            throw Error(message);
        // Short data is padded with zeros, so { 0.5, 0.2 } becomes { 0.5, 0.2, 0 }; values beyond
        // the third are ignored.
        values.resize(std::max<std::size_t>(values.size(), 3), 0.0f);
        brdf.lobes[i] = { values[0], values[1], values[2] };
    }
}

// A missing collection, or a default name that leads to no preset node, leaves `data` unchanged.
// Properties of an unsupported rank or type throw out of readPresetProperty and end the load.
void readDefaultPreset(const lumf::LumfCarpaintNode& carPaint, CarPaintData& data)
{
    lumf::LumfPresetCollectionNode* presets = lumf::getPresetsNode(carPaint, false);
    if (!presets)
        return;
    const std::string name = presets->readStringData("DefaultPreset", "");
    auto* preset = dynamic_cast<lumf::LumfPresetNode*>(presets->getChild(name));
    if (!preset)
        return;
    std::vector<std::string> names;
    preset->getDatasetNames(names, false);
    // Sorting makes the order of reading, and so the first property to throw, independent of how
    // the node lists its datasets.
    std::sort(names.begin(), names.end());
    for (const std::string& property : names) {
        // A value that cannot be read is left out rather than taken as 0.
        PresetValue value;
        if (CarPaintBase::readPresetProperty(*preset, property, value))
            data.m_presets[property] = std::move(value);
    }
}

std::string upperCase(const std::string& text)
{
    std::string result = text;
    // toupper is undefined for negative values, which a plain char can have; hence the cast to
    // unsigned char.
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

/// The unit direction of a parabolic point as the light spacing takes it;
/// the centre for a sample the interpolator does not have.
void sampleDirection(
    const utils::ScatteredDataInterpolator& interpolator, std::int32_t index, float* direction)
{
    // x = y = 0 gives (0, 0, 1), the direction returned for an index out of range.
    float x = 0.0f;
    float y = 0.0f;
    if (index >= 0 && std::size_t(index) < interpolator.samples.size()) {
        x = 2.0f * interpolator.samples[std::size_t(index)].u - 1.0f;
        y = 2.0f * interpolator.samples[std::size_t(index)].v - 1.0f;
    }
    // Inverts the parabolic mapping: u = 1, v = 0.5 gives x = 1, y = 0, d = 2 and the direction
    // (1, 0, 0).
    const float d = 1.0f + x * x + y * y;
    direction[0] = 2.0f * x / d;
    direction[1] = 2.0f * y / d;
    direction[2] = (1.0f - x * x - y * y) / d;
}

// The mean angle in radians between the three lights around the vertical, taken from the cell at
// the centre of the parabolic map. Paint without flakes gives 0.
float lightSpacing(const FlakeBtf& flakes)
{
    if (flakes.hasNoFlakes())
        return 0.0f;
    const auto& interpolator = flakes.m_lightInterpolator;
    // Without cells all three corners are sample 0, and the angles between them come to about 0.
    std::int32_t corners[3] = { 0, 0, 0 };
    if (!interpolator.cells.empty())
        std::copy_n(interpolator.cellAt(0.5f, 0.5f).indices, 3, corners);
    float directions[3][3];
    for (int k = 0; k < 3; ++k)
        sampleDirection(interpolator, corners[k], directions[k]);
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float* a = directions[k];
        const float* b = directions[(k + 1) % 3];
        // Rounding can push the dot product of two equal unit vectors just above 1, where acos
        // gives NaN; the clamp prevents that.
        sum += std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0f, 1.0f));
    }
    return sum / 3.0f;
}

} // namespace

CarPaintBase::~CarPaintBase() = default;

bool CarPaintBase::canLoad(const lumf::LumfRepresentationNode* node)
{
    return dynamic_cast<const lumf::LumfCarpaintNode*>(node) != nullptr;
}

// Throws invalid_argument for any node that canLoad refuses. Later failures throw midway, so
// `data` may then be partly filled.
void CarPaintBase::loadRepresentation(lumf::LumfRepresentationNode* node, int precompute,
    CarPaintData& data, const boost::shared_ptr<const lumf::resource::ColorSpec>& target)
{
    auto* carPaint = dynamic_cast<lumf::LumfCarpaintNode*>(node);
    if (!carPaint)
        throw CarPaintErrorOf<std::invalid_argument>("Not a car-paint representation");
    auto& logger = utils::getGlobalLogger();
    MIRAVEL_LOG(logger, Severity::info) << L"get flakes...";
    data.m_flakes.loadFromNode(carPaint->getFlakesNode());
    // A light interpolation left from an earlier load belongs to other lights.
    data.m_flakes.m_lightInterpolator = FlakeBtf().m_lightInterpolator;

    MIRAVEL_LOG(logger, Severity::info) << L"get BRDF...";
    CarPaintBrdf& brdf = data.m_brdf;
    readClearCoat(*carPaint, brdf);
    readColorTable(*carPaint, data.m_colorTable);
    // Must follow readClearCoat, which would otherwise overwrite this code with 0 or 1.
    if (lumf::resource::readBrdfModelDataset(*carPaint)
        == MIRAVEL::decode::BrdfModelVariant(BrdfModelVariantBase::CpaBramm))
        brdf.model = 2;

    lumf::LumfResourceLookupOperatorNode* color = readDiffuse(*carPaint, brdf.diffuse);
    // Without a target specification the colours pass through unchanged.
    ov::ColorMatrix matrix = ov::ColorMatrix::identity();
    if (target)
        matrix = lumf::resource::ColorSpec::trichromaticMatrixFromNode(
            lumf::resolveFirstResourceLocation(*color), *target);
    // The index order is swapped: the first index of m_colorMatrix is the second one of `matrix`.
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i)
            m_colorMatrix[j][i] = matrix(i, j);

    readLobes(*carPaint, brdf);
    readDefaultPreset(*carPaint, data);

    lumf::LumfMaterialNode* material = lumf::getMaterialNode(*carPaint);
    auto* tables
        = material ? lumf::LumfMaterialNode::getHemisphereLUTCollection(*material, false) : nullptr;
    if (auto* cached = tables
            ? dynamic_cast<lumf::LumfHemisphereLUTNode*>(tables->getChild(lightInterpolationName))
            : nullptr) {
        // Read before applyPresets, because the light spacing computed there looks up its cells.
        // Nothing is written back in this case.
        lumf::readHemisphereLut(cached, data.m_flakes.m_lightInterpolator);
        applyPresets(precompute, data, nullptr);
        return;
    }
    // Has to come before the write below, since the interpolator was reset above and only the
    // precomputation in here can give it rows.
    applyPresets(precompute, data, nullptr);
    if (tables && !data.m_flakes.m_lightInterpolator.rows.empty())
        lumf::writeHemisphereLut(data.m_flakes.m_lightInterpolator,
            tables->createChild(
                lightInterpolationName, lumf::LumfHemisphereLUTNode::staticTypeKey(), true));
}

// Prepares the table and flakes for evaluation before any preset is applied. `progress` may be
// null.
void CarPaintBase::applyPresets(
    int precompute, CarPaintData& data, utils::ProgressListener* progress)
{
    data.m_colorTable.prepare();
    data.m_flakes.precompute(precompute != 0, progress);
    for (const auto& [key, value] : data.m_presets) {
        // Names match regardless of case, and unknown ones are ignored. The known ones must hold a
        // single float, as boost::get throws bad_get for any other alternative.
        const std::string name = upperCase(key);
        if (name == "ROUGH_SCALE")
            data.m_flakes.m_roughScale = boost::get<float>(value);
        else if (name == "SPATIAL_SCALE")
            data.m_flakes.m_spatialScale = boost::get<float>(value);
        else if (name == "HUE_ROT")
            m_hueRotation = boost::get<float>(value);
        else if (name == "BRDF_SCALE")
            m_brdfScale = boost::get<float>(value);
        else if (name == "FLAKE_SCALE")
            m_flakeScale = boost::get<float>(value);
    }
    // Needs the light interpolator in its final state, so it comes after the precomputation.
    m_lightSigma = lightSpacing(data.m_flakes);
    if (progress)
        progress->setProgress(1.0);
}

// Reads a scalar or a one-dimensional array of integers or floats. Returns false and leaves
// `value` untouched if the data cannot be read, but throws for a higher rank or another scalar
// kind.
bool CarPaintBase::readPresetProperty(
    const lumf::LumfBaseNode& preset, const std::string& name, PresetValue& value)
{
    std::vector<std::uint64_t> shape;
    preset.getDataShape(name, shape);
    if (shape.size() >= 2)
        throw Error("CarpaintBase: property not supported yet");
    const int kind = preset.getDataKind(name, false);
    if (kind != integerKind && kind != floatKind)
        throw Error("CarpaintBase: scalar type not supported yet");
    // An array of length 1 becomes a plain scalar just like a dataset without extents; shape { 3 }
    // gives a vector of three.
    const std::uint64_t n = shape.empty() ? 1 : shape[0];
    if (n != 1) {
        if (kind == integerKind) {
            std::vector<int> values(static_cast<std::size_t>(n), 0);
            if (!preset.readIntData(name, values.data(), n))
                return false;
            value = std::move(values);
        } else {
            std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
            if (!preset.readFloatData(name, values.data(), n))
                return false;
            value = std::move(values);
        }
        return true;
    }
    if (kind == integerKind) {
        std::int32_t number = 0;
        if (!preset.readIntData(name, &number, 1))
            return false;
        value = int(number);
    } else {
        float number = 0.0f;
        if (!preset.readFloatData(name, &number, 1))
            return false;
        value = number;
    }
    return true;
}

} // namespace MIRAVEL::carpaint
