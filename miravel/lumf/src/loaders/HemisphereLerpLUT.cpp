/*
 * Fills the view and light interpolators, colour settings and flip flag that a hemisphere lerp LUT
 * decoder works from, out of a chunked representation. Each interpolator comes from the
 * representation's LUT collection when it is cached there; otherwise it is built from a table of
 * directions and written back for the next load. Directions are read as Theta and Phi angles and
 * converted to parabolic points before the interpolator is built. The colour matrix depends on the
 * first chunk's colour spec, so the chunk lookup operator has to be found first.
 */
#include <lumf/loaders/HemisphereLerpLUT.h>

#include <lumf/decoding/TrichromaticTarget.h>

#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLutNodeIo.h>
#include <lumf/node/ChunkedRepresentations.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/DataTable.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/SamplerNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <miravel/utils/Logger.h>
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/Progress.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <variant>

namespace lumf {

namespace {

using MIRAVEL::utils::ScatteredDataInterpolator;
using Severity = base::logging::Severity;

/// The stored data's decorrelated encoding when it carries no colour spec
/// of its own.
ov::ColorMatrix defaultDecorrelatingTransform()
{
    // Three rows of three: (1, 1, 1), (0, -0.21482, 2.12798) and (1.28033, -0.38059, 0).
    return ov::ColorMatrix::fromRows(
        { 1.0f, 1.0f, 1.0f, 0.0f, -0.21482f, 2.12798f, 1.28033f, -0.38059f, 0.0f });
}

/// The column's floats, null when the table lacks it; another element type
/// throws std::bad_variant_access.
const std::vector<float>* angleColumn(const DataTable& table, const char* name)
{
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &std::get<std::vector<float>>(found->second.values);
}

/// The cached interpolator `childName` of `collection`, else one built from
/// `tableName` and cached there when there is a collection.
void loadInterpolator(LumfMaterialNode::HemisphereLUTCollectionNode* collection,
    const std::string& childName, const std::string& tableName, bool fadeToZero,
    const LumfRepresentationNode& representation, ScatteredDataInterpolator& interpolator,
    MIRAVEL::utils::ProgressListener* progress, double start, double end)
{
    // A cached table is taken as it stands: the direction table is not read, fadeToZero is ignored
    // in favour of the stored flag, and no progress is reported.
    if (collection) {
        if (auto* cached = dynamic_cast<LumfHemisphereLUTNode*>(collection->getChild(childName))) {
            readHemisphereLut(cached, interpolator);
            return;
        }
    }
    // Set before the table is written, because writeHemisphereLut stores this flag and a later
    // load takes it from there.
    interpolator.interpolationToZero = fadeToZero;
    // Gives the builder only its slice of the caller's progress: 0.0 to 0.5 for the views, 0.5 to
    // 1.0 for the lights.
    MIRAVEL::utils::ProxyProgress<> part(progress, start, end);
    buildHemisphereInterpolator(representation, tableName, interpolator, part.listener());
    // On a read-only file the creation is refused and gives null, which writeHemisphereLut
    // ignores; the interpolator just built is still used.
    if (collection)
        writeHemisphereLut(interpolator,
            collection->createChild(childName, LumfHemisphereLUTNode::staticTypeKey(), true));
}

/// The matrix from the data's colour encoding into `target`, read through
/// the first chunk's colour spec; false when there is no first chunk.
bool findColorMatrix(const LumfChunkLookupOperatorNode& chunks,
    const LumfRepresentationNode& representation, const resource::ColorSpec& target,
    ov::ColorMatrix& matrix)
{
    // Channel 0, chunk 0 speaks for the whole representation: its colour spec decides the matrix
    // for the other chunks too.
    const LumfResourceNode* first = chunks.getChannelChunkResource(0, 0);
    if (!first)
        return false;
    LumfColorSpecNode* spec = getColorSpecNode(*first, false);
    // The prefix test ignores case. A spec of another name, or none, falls through to the
    // transform stored with the representation.
    if (spec && boost::algorithm::istarts_with(spec->getName(), "YUV")) {
        matrix = resource::ColorSpec::trichromaticMatrixFromNode(spec, target);
        return true;
    }
    std::array<float, 9> stored {};
    // A stored transform is used unchanged as the encoding matrix. Only the built-in default is
    // multiplied by the sRGB equal-energy rgbToXyz matrix.
    ov::ColorMatrix encoding
        = representation.readFloatData("DecorrelatingTransform", stored.data(), stored.size())
        ? ov::ColorMatrix::fromRows(stored)
        : defaultDecorrelatingTransform()
            * resource::TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
    // Wrapped as a colour spec so that the same conversion into the target applies to a bare
    // matrix.
    const resource::ColorSpecPtr custom
        = resource::ColorSpec::fromTrichromaticMatrix(encoding, false, "custom");
    matrix = resource::ColorSpec::trichromaticMatrix(*custom, target);
    return true;
}

} // namespace

// Leaves the interpolator as it was when no table is found or its angle columns are unusable; only
// the second case is logged.
void buildHemisphereInterpolator(const LumfRepresentationNode& representation,
    const std::string& tableName, ScatteredDataInterpolator& interpolator,
    ov::ProgressListener* progress)
{
    DataTable table;
    // The name is tried as given, then in lower case, then as given on the representation's info
    // node: for "Views" that is "Views", "views", and "Views" again on the info node.
    if (!representation.readDataset(tableName, table)
        && !representation.readDataset(boost::algorithm::to_lower_copy(tableName), table)) {
        const LumfBaseNode* info = getRepresentationInfo(representation);
        if (!info || !info->readDataset(tableName, table))
            return;
    }
    const std::vector<float>* theta = angleColumn(table, "Theta");
    const std::vector<float>* phi = angleColumn(table, "Phi");
    // Points need both angles: a missing, empty or short column would be read past.
    if (!theta || !phi || theta->empty() || theta->size() != phi->size()) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), Severity::error)
            << L"Hemisphere table \"" << tableName.c_str()
            << L"\" rejected: \"Theta\" and \"Phi\" must hold one value per direction";
        return;
    }
    std::vector<ScatteredDataInterpolator::Sample> points(theta->size());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = { (*theta)[i], (*phi)[i] };
    // Converts in place, with the same vector as source and result, so theta and phi are replaced
    // by the parabolic coordinates the interpolator is built on.
    MIRAVEL::utils::convertPointRepresentation(
        points, MIRAVEL::utils::sphericalPoints, points, MIRAVEL::utils::parabolicPoints);
    interpolator.build(points, progress);
}

// Fills `data` step by step, so after a false return the parts loaded before the failure stay in
// it.
bool loadHemisphereLerpLUT(decoding::HemisphereLerpLUTData& data,
    LumfChunkedDataNode& representation, const resource::ColorSpec& target,
    const ImageOrigin& origin, MIRAVEL::utils::ProgressListener* progress)
{
    // Checked first, so an unsuitable target leaves the file and `data` untouched.
    if (!requireTrichromaticTargetSpec(&target))
        return false;
    auto& logger = MIRAVEL::utils::getGlobalLogger();
    MIRAVEL_LOG(logger, Severity::info) << L"load HemisphereLerpLUT view";
    // Creation is allowed here so that built tables can be cached. Without a collection both
    // interpolators are built anew and kept only in memory.
    auto* collection = LumfMaterialNode::getHemisphereLUTCollection(representation, true);
    loadInterpolator(collection, "ViewHemisphere", "Views", false, representation,
        data.viewInterpolator, progress, 0.0, 0.5);
    MIRAVEL_LOG(logger, Severity::info) << L"load HemisphereLerpLUT light";
    loadInterpolator(collection, "LightHemisphere", "Lights", true, representation,
        data.lightInterpolator, progress, 0.5, 1.0);

    // Only a match, whatever its case, sets the variant; otherwise the value already in `data`
    // stays.
    const ColorEncodingVariant sqrtY(ColorEncodingVariant::SqrtY);
    if (boost::algorithm::iequals(
            getColorEncodingVariant(representation).wstring(), sqrtY.wstring()))
        data.colorEncodingVariant = sqrtY;
    data.numViews = representation.getNumViews();
    data.numLights = representation.getNumLights();

    const LumfChunkLookupOperatorNode* chunks = getChunkLookupOperator(representation, false);
    if (!chunks) {
        MIRAVEL_LOG(logger, Severity::error) << L"Incompatible LumfChunkLookupOperatorNode";
        return false;
    }
    findColorMatrix(*chunks, representation, target, data.colorMatrix);

    // An unknown origin has to be refused before the comparison below, which would otherwise take
    // it for a differing one and ask for a flip.
    const ImageOrigin stored = representation.getImageOrigin();
    if (!stored.isKnownValue()) {
        MIRAVEL_LOG(logger, Severity::error) << L"Representation has invalid TextureOrigin";
        return false;
    }
    data.flipVertically = stored != origin;
    return true;
}

} // namespace lumf
