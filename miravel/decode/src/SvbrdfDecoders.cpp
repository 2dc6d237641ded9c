/*
 * Loads SVBRDFs from nodes or items and evaluates them on the CPU. Creation checks the class,
 * loads a brdf::svbrdf and passes it to initFromModel, which sets up the decoder and then stores
 * the model; exceptions from loading are logged and become false. The evaluation methods turn uv
 * into millimetres and forward to that model, or return neutral values while there is none.
 * TransmissiveLayeredCPU differs in loading: it splits the item with LayeredRepresentation first
 * and builds the model from the parts.
 */
#include <miravel/decode/SvbrdfDecoders.h>

#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/decode/SvbrdfModel.h>
#include <miravel/utils/Logger.h>

#include "RangeProgress.h"

#include <algorithm>
#include <exception>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;

bool isSvbrdfClass(const lumf::RepresentationClass& representationClass)
{
    return representationClass == lumf::RepresentationClass::SVBRDF
        || representationClass == lumf::RepresentationClass::EnergyPreservingSVBRDF;
}

/// Valid and of an accepted class of its own; else the error is logged.
template <typename Accept>
bool acceptItem(
    utils::Logger& logger, const lumf::resource::LumfRepresentationItem& item, Accept accept)
{
    // Asks for the item's own class, whereas the node functions pass `true`; an item without a
    // class of its own is refused here.
    const lumf::RepresentationClass own = item.getRepresentationClass(false);
    if (item.isValidRepresentation() && accept(own))
        return true;
    MIRAVEL_LOG(logger, Severity::error)
        << L"Unsupported representation (class " << own.wstring() << L", version "
        << item.getVersion().toString(true) << L")!";
    return false;
}

const float noDirection[3] = { 0.0f, 0.0f, 0.0f };

// Lets callers leave a direction out: the model receives three zeros instead of null.
const float* directionOrZero(const float* direction)
{
    return direction ? direction : noDirection;
}

} // namespace

SvbrdfCPUBase::SvbrdfCPUBase() = default;
SvbrdfCPUBase::~SvbrdfCPUBase() = default;

// The model is addressed in millimetres: u = 0.5 on a width of 200 gives 100.
std::pair<double, double> SvbrdfCPUBase::positionMM(const float* uv) const
{
    return { double(getWidthMM() * uv[0]), double(getHeightMM() * uv[1]) };
}

// Writes `m_channelCount` floats to `values`, and to `alpha` if given. Without a model the result
// is black and opaque, so a caller that blends by alpha still gets defined numbers.
void SvbrdfCPUBase::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float* record) const
{
    if (!model) {
        fillFloats(values, m_channelCount, 0.0f);
        if (alpha)
            *alpha = 1.0f;
        return;
    }
    model->evaluate(values, alpha, int(m_channelCount), directionOrZero(light),
        directionOrZero(view), positionMM(uv), m_textureOrigin, 0, false, hasCoating, record);
}

// The result tells whether a model was evaluated, 1 or 0. It does not say that the material
// transmits; hasTransmission answers that.
std::int64_t SvbrdfCPUBase::evaluateTransmission(
    float* values, const float* view, const float* uv, const float* record) const
{
    if (!model) {
        fillFloats(values, m_channelCount, 0.0f);
        return 0;
    }
    model->evaluateTransmission(values, int(m_channelCount), directionOrZero(view), positionMM(uv),
        m_textureOrigin, 0, false, hasCoating, record);
    return 1;
}

// Returns `values` in either case. `reflected` may be null and otherwise needs room for three
// floats.
float* SvbrdfCPUBase::evaluateClearcoatReflection(float* values, const float* direction,
    float* reflected, const float* uv, const float* record) const
{
    if (!model) {
        fillFloats(values, m_channelCount, 0.0f);
        if (reflected)
            fillFloats(reflected, 3, 0.0f);
        return values;
    }
    model->evaluateClearcoatReflection(values, int(m_channelCount), directionOrZero(direction),
        reflected, positionMM(uv), m_textureOrigin, 0, false, record);
    return values;
}

// Prepares the data the evaluation methods accept as `record`, for this one uv. The buffer must
// have the size getParameterRecordSize reports, and it stays untouched without a model, when that
// size is 0.
void SvbrdfCPUBase::evaluateParameterRecord(const float* uv, float* record) const
{
    if (model)
        model->prepareEvaluationRecord(
            positionMM(uv), m_textureOrigin, record, 0, false, hasCoating, false);
}

std::uint64_t SvbrdfCPUBase::getParameterRecordSize() const
{
    return model ? model->getEvaluationRecordSize() : 0;
}

bool SvbrdfCPUBase::hasAlpha() const
{
    return model && model->hasAlpha();
}

bool SvbrdfCPUBase::hasTransmission() const
{
    return model && model->hasTransmissionColor();
}

// `hasCoating` is fixed at loading, while the second test asks the model, so both have to agree.
bool SvbrdfCPUBase::hasClearcoat() const
{
    return model && hasCoating && model->hasClearcoatForEvaluation();
}

void SvbrdfCPUBase::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

// TransmissiveLayeredCPU calls this for the base operand too, and the null check covers an operand
// that was not found.
bool SvbrdfCPUBase::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return node && isSvbrdfClass(lumf::getRepresentationClass(*node, true));
}

bool SvbrdfCPUBase::initFromModel(
    const std::shared_ptr<brdf::svbrdf>& loaded, const lumf::ImageOrigin& origin)
{
    const auto larger = [](std::uint64_t a, std::uint64_t b) { return std::max(a, b); };
    // Takes the largest map of base and coat in each dimension on its own: maps of 1024 x 512 and
    // 512 x 2048 give 1024 x 2048.
    const std::int32_t sizePixel[2] = {
        std::int32_t(larger(lumf::resource::maxResourceWidth(loaded->parameters, 0),
            lumf::resource::maxResourceWidth(loaded->coatParameters, 0))),
        std::int32_t(larger(lumf::resource::maxResourceHeight(loaded->parameters, 0),
            lumf::resource::maxResourceHeight(loaded->coatParameters, 0))),
    };
    const float sizeMM[2] = { float(loaded->getWidthMM(true)), float(loaded->getHeightMM(true)) };
    // The new model is stored after this succeeds, so on failure `model` and `hasCoating` keep
    // their former values.
    if (!initialize(sizePixel, sizeMM, loaded->colorSpec, origin))
        return false;
    model = loaded;
    hasCoating = loaded->hasClearcoat();
    return true;
}

bool SvbrdfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!node)
        return false;
    const lumf::RepresentationClass found = lumf::getRepresentationClass(*node, true);
    // Widens the name char by char without decoding it, which suits plain ASCII names.
    const std::wstring naming = std::wstring(node->getName().begin(), node->getName().end()) + L": "
        + found.wstring() + L" (" + lumf::getRepresentationDescription(*node) + L")";
    MIRAVEL_LOG(logger(), Severity::info) << L"Loading data for Lumf representation " << naming;
    if (!isSvbrdfClass(found)) {
        MIRAVEL_LOG(logger(), Severity::error) << L"Unsupported representation class!";
        return false;
    }
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating CPU decoder for Lumf representation " << naming;
    // Loading works on a local model, so an exception leaves the current one in place.
    try {
        auto loaded = std::make_shared<brdf::svbrdf>();
        loaded->loadFromNode(node, targetSpec, progress);
        return initFromModel(loaded, origin);
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
}

bool SvbrdfCPU::createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    // A null item returns false without a log entry; a refused one is logged by acceptItem.
    if (!item || !acceptItem(logger(), *item, isSvbrdfClass))
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating CPU decoder for Lumf representation: "
        << item->getRepresentationClass(false).wstring() << L" (" << item->getDescription() << L")";
    try {
        auto loaded = std::make_shared<brdf::svbrdf>();
        loaded->loadFromItem(item, targetSpec, progress);
        return initFromModel(loaded, origin);
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
}

bool TransmissiveLayeredCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!node)
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring();
    const lumf::resource::LumfMaterialItem material(node);
    // The item comes from `material`, a local that lives until this call returns. A null item and
    // a wrong class are both handled by the callee.
    return createFromRepresentationItem(
        material.getRepresentation(0), targetSpec, origin, progress);
}

bool TransmissiveLayeredCPU::createFromRepresentationItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    const auto isLayered = [](const lumf::RepresentationClass& representationClass) {
        return representationClass == lumf::RepresentationClass::TransmissiveLayered;
    };
    if (!item || !acceptItem(logger(), *item, isLayered))
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating CPU decoder for Lumf representation: "
        << item->getRepresentationClass(false).wstring() << L" (" << item->getDescription() << L")";
    try {
        LayeredRepresentation layered;
        // Each of the two loading steps reports 0 to 1, which is mapped onto half of the caller's
        // range: 0.5 in the first step arrives as 0.25, in the second as 0.75. Without a listener,
        // listener() gives null and neither step reports.
        detail::RangeProgress firstHalf(progress, 0.0, 0.5);
        layered.loadFromItem(item, firstHalf.listener());
        auto loaded = std::make_shared<brdf::svbrdf>();
        detail::RangeProgress secondHalf(progress, 0.5, 1.0);
        loaded->loadFromLayered(layered, targetSpec, false, secondHalf.listener());
        return initFromModel(loaded, origin);
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
}

// Tests the structure without loading it, so true is no promise that creation succeeds: three
// operands pass here, but LayeredRepresentation throws on more than one coat.
bool TransmissiveLayeredCPU::supportsRepresentationNode(
    const lumf::LumfRepresentationNode* node) const
{
    if (!node
        || lumf::getRepresentationClass(*node, true)
            != lumf::RepresentationClass::TransmissiveLayered)
        return false;
    // The node may itself be the operator or have it further down, for instance below a filter.
    const lumf::LumfBaseNode* layering = dynamic_cast<const lumf::LumfLayeringOperatorNode*>(node);
    if (!layering)
        layering = lumf::findFirstLayeringOperator(*node);
    if (!layering)
        return false;
    const auto* operands = lumf::getOperandsNode(*layering);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    // Also keeps `count - 1` below from wrapping around.
    if (count == 0)
        return false;
    // The last operand is the base, index 1 of two, and must be an SVBRDF. The call names the base
    // class because this override would ask the operand for the layered class again.
    return SvbrdfCPUBase::supportsRepresentationNode(
        lumf::getRepresentationByIndex(operands, count - 1));
}

} // namespace MIRAVEL::decode
