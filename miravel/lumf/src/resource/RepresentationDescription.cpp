/*
 * Builds descriptions of representations, from a typed representation node or from a plain node
 * whose class, version and text are read as stored data. A root description fills its own base
 * part in summary mode and passes the requested mode on to one description per layer. In detailed
 * mode it then adds to its own map just the resource operators that enclose those layers. Layers
 * are picked by selector through getLayer, which answers a missing one with a shared empty
 * description, not null.
 */
#include <lumf/resource/RepresentationDescription.h>

#include "RepresentationDescriptionRules.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/RepresentationVersions.h>

#include <algorithm>
#include <string>
#include <utility>

namespace lumf::resource {

namespace {

// Values of the summary arguments: 1 stops at the general fields and flags, 0 is the one value
// that also collects resource operators.
constexpr int summaryMode = 1;
constexpr int detailedMode = 0;

// The class must be known before its value is compared. One without a known value counts as not
// layered, which sends addLayers and getLayer down their single main layer path.
bool isTransmissiveLayered(const RepresentationClass& representationClass)
{
    return representationClass.isKnownValue()
        && representationClass.value() == RepresentationClass::TransmissiveLayered;
}

/// Spectral when a lookup has spectral sources and every colour can become a
/// spectrum, which example reflectance spectra grant to all of them.
bool hasRenderableSpectra(
    const LumfBaseNode& node, const std::vector<LumfResourceLookupOperatorNode*>& lookups)
{
    // On an empty list none_of is true, so a node without lookups is not spectral. This also keeps
    // the all_of below from passing on nothing.
    if (std::none_of(lookups.begin(), lookups.end(),
            [](const LumfResourceLookupOperatorNode* lookup) { return lookup->isSpectral(); }))
        return false;
    const LumfMaterialNode* material = getMaterialNode(node);
    if (material && hasExampleReflectanceSpectra(*material))
        return true;
    return std::all_of(
        lookups.begin(), lookups.end(), [](const LumfResourceLookupOperatorNode* lookup) {
            return lookup->isSpectralConvertible(false);
        });
}

} // namespace

// --- RepresentationDescription ----------------------------------------------------------

RepresentationDescription::RepresentationDescription() = default;

// The layered flag is computed from m_representationClass, and members are initialised in
// declaration order, so the class has to stay declared ahead of m_layered.
RepresentationDescription::RepresentationDescription(
    const LumfRepresentationNode& node, int summary)
    : m_summary(summary)
    , m_representationClass(lumf::getRepresentationClass(node, true))
    , m_version(getRepresentationVersion(&node, 2))
    , m_description(getRepresentationDescription(node))
    , m_spatiallyVarying(node.isSpatiallyVarying())
    , m_spectral(node.supportsSpectralRendering())
    , m_layered(isLayeredRepresentation(node, m_representationClass))
{
    // Gathers the operators of the whole subtree, nested representations included. A root
    // description avoids this by passing summaryMode, so that operators of its layers do not turn
    // up in its own map too.
    if (summary == detailedMode)
        setResources(detail::collectResourceOperators(node));
}

RepresentationDescription::RepresentationDescription(const LumfBaseNode& plainNode, int summary)
    : m_summary(summary)
    , m_version(readVersion(plainNode, "Version").value_or(LumfVersion { -1, -1, -1 }))
{
    // An empty or missing class text leaves the class unset.
    m_representationClass
        = RepresentationClass(plainNode.readWStringData("RepresentationClass", std::wstring()));
    m_description = plainNode.readWStringData("RepresentationDescription", std::wstring());
    // A plain node cannot be asked for its flags as a representation node can, so summary mode
    // derives them from the lookup operators found below it. One spatially varying lookup is
    // enough to mark the whole node.
    if (summary == summaryMode) {
        std::vector<LumfResourceLookupOperatorNode*> lookups;
        collectDescendantNodes(plainNode, lookups, false);
        m_spectral = hasRenderableSpectra(plainNode, lookups);
        m_spatiallyVarying = std::any_of(
            lookups.begin(), lookups.end(), [](const LumfResourceLookupOperatorNode* lookup) {
                return isSpatiallyVaryingOperator(*lookup);
            });
        m_layered = isLayeredRepresentation(plainNode, m_representationClass);
    } else if (summary == detailedMode) {
        setResources(detail::collectResourceOperators(plainNode));
    }
}

RepresentationDescription::RepresentationDescription(RepresentationDescription&& other) noexcept
    : m_summary(other.m_summary)
    , m_representationClass(other.m_representationClass)
    , m_version(other.m_version)
    , m_description(std::move(other.m_description))
    , m_spatiallyVarying(other.m_spatiallyVarying)
    , m_spectral(other.m_spectral)
    , m_layered(other.m_layered)
    , m_resources(std::move(other.m_resources))
{
    // A moved-from string or container is valid but its content is unspecified, so both are
    // cleared to leave the source reliably empty. The plain fields keep their values.
    other.m_description.clear();
    other.m_resources.clear();
}

RepresentationDescription& RepresentationDescription::operator=(
    RepresentationDescription&& other) noexcept
{
    // Without this test a self-move would run into the clear calls below and wipe the object's own
    // text and resources.
    if (this != &other) {
        m_summary = other.m_summary;
        m_representationClass = other.m_representationClass;
        m_version = other.m_version;
        m_description = std::move(other.m_description);
        m_spatiallyVarying = other.m_spatiallyVarying;
        m_spectral = other.m_spectral;
        m_layered = other.m_layered;
        m_resources = std::move(other.m_resources);
        other.m_description.clear();
        other.m_resources.clear();
    }
    return *this;
}

const RepresentationDescription& RepresentationDescription::empty()
{
    // Created on first use and kept until the program ends, so getLayer can hand out a reference
    // to it at no risk of it dangling.
    static const RepresentationDescription emptyDescription;
    return emptyDescription;
}

bool RepresentationDescription::isDetailed() const
{
    return m_summary == detailedMode;
}

ov::LocalizableString RepresentationDescription::getDisplayText() const
{
    return ov::LocalizableString("lumf::resource::RepresentationDescription", "%1% (Version %2%)")
        % m_description % m_version.toString(false);
}

// Replaces the whole map. Each semantic is first reduced to its canonical form and then to its
// feature, so operators whose semantics share a feature end up in one list, in the order they were
// passed.
void RepresentationDescription::setResources(
    const std::vector<LumfResourceOperatorNode*>& operators)
{
    m_resources.clear();
    for (const LumfResourceOperatorNode* op : operators) {
        const int semantic = getResourceSemantic(*op);
        // A model's own height joins its representation's displacement.
        if (isModelHeightSemantic(semantic))
            continue;
        const int itemType = getFeatureOfResourceSemantic(getCanonicalResourceSemantic(semantic));
        m_resources[itemType].emplace_back(*op);
    }
}

// --- RootRepresentationDescription ------------------------------------------------------

RootRepresentationDescription::RootRepresentationDescription(
    const LumfRepresentationNode& node, int summary)
    : RepresentationDescription(node, summaryMode)
    , m_rootSummary(summary)
{
    addLayers(node, true);
}

RootRepresentationDescription::RootRepresentationDescription(
    const LumfBaseNode& plainNode, int summary)
    : RepresentationDescription(plainNode, summaryMode)
    , m_rootSummary(summary)
{
    addLayers(plainNode, false);
}

// Fills m_layers and, in detailed mode, the root's own resources. It reads the class set by the
// base constructor, so it can only run once that part is built.
void RootRepresentationDescription::addLayers(const LumfBaseNode& node, bool isRepresentation)
{
    const LumfBaseNode* innermost = nullptr;
    if (isTransmissiveLayered(getRepresentationClass())) {
        const LumfLayeringOperatorNode* layering = detail::findLayeringOperator(node);
        innermost = layering;
        const auto* operands = layering ? getOperandsNode(*layering) : nullptr;
        if (isRepresentation && operands) {
            const std::uint64_t count = operands->getNumChildren();
            // Operands are named by their decimal index, "0", "1" and so on. One that is no
            // representation is skipped and later ones close the gap: if "1" of three is skipped,
            // operands "0" and "2" become layers 0 and 1.
            for (std::uint64_t index = 0; index < count; ++index) {
                const auto* layer = dynamic_cast<const LumfRepresentationNode*>(
                    operands->getChild(std::to_string(index)));
                if (layer)
                    m_layers.emplace_back(*layer, m_rootSummary);
            }
        }
    } else {
        const LumfRepresentationNode* mainLayer = detail::findMainLayer(node);
        innermost = mainLayer;
        if (mainLayer)
            m_layers.emplace_back(*mainLayer, m_rootSummary);
    }
    // Innermost is the layering operator or the main layer. If it is the node itself nothing
    // encloses it, so the root's map stays empty and a main layer's operators are found in its
    // layer description.
    if (innermost && m_rootSummary == detailedMode)
        setResources(detail::collectEnclosingResourceOperators(*innermost, node));
}

// The base part is built in summary mode, so its own test would answer false for every root. The
// mode asked of the root decides here.
bool RootRepresentationDescription::isDetailed() const
{
    return m_rootSummary == detailedMode;
}

bool RootRepresentationDescription::anySpatiallyVarying() const
{
    return isSpatiallyVarying()
        || std::any_of(m_layers.begin(), m_layers.end(),
            [](const RepresentationDescription& layer) { return layer.isSpatiallyVarying(); });
}

// Selector 2 is the root itself, 0 the top layer and 1 the layer directly under it. The reference
// points into this object, or to the shared empty description, so it must not outlive the root
// description.
const RepresentationDescription& RootRepresentationDescription::getLayer(int selector) const
{
    if (selector == 2)
        return *this;
    const std::size_t layerCount = m_layers.size();
    const bool stacked = isTransmissiveLayered(getRepresentationClass());
    const std::size_t count = stacked ? layerCount : 1;
    // Starting at count makes each unmatched selector fail the range test below. With three
    // stacked layers selector 0 gives index 2 and selector 1 gives index 1. With one stacked layer
    // selector 1 stays at count and yields the empty description.
    std::size_t index = count;
    if (selector == 0)
        index = stacked && layerCount > 0 ? layerCount - 1 : 0;
    else if (selector == 1 && stacked && layerCount > 1)
        index = layerCount - 2;
    // A root without its main layer (a filter over nothing, a wrapper over
    // several representations) has no layer 0 either.
    if (index >= count || index >= layerCount)
        return empty();
    return m_layers[index];
}

// --- materials --------------------------------------------------------------------------

std::vector<RootRepresentationDescription> describeRepresentations(
    const LumfMaterialNode& material, int summary)
{
    std::vector<RootRepresentationDescription> descriptions;
    for (const std::uint64_t index : material.getRepresentationList()) {
        if (const LumfRepresentationNode* representation
            = getRepresentation(material, static_cast<std::size_t>(index))) {
            descriptions.emplace_back(*representation, summary);
            continue;
        }
        // An entry that is not available as a representation node is still described from its
        // plain data, under the same index. An index with neither is skipped, so a position in the
        // result need not equal the representation's index in the material.
        const auto* representations = getRepresentationsNode(material);
        const LumfBaseNode* entry
            = representations ? representations->getChild(std::to_string(index)) : nullptr;
        if (entry)
            descriptions.emplace_back(*entry, summary);
    }
    return descriptions;
}

MaterialDescription::MaterialDescription(const LumfMaterialNode& material, int summary)
    : name(material.getName())
    , representations(describeRepresentations(material, summary))
{
}

} // namespace lumf::resource
