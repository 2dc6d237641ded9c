/*
 * Tells how many lobes a representation has, and whether a Ward model keeps them as covariances.
 * Both answers can rest on the operator stored under the lobes key: car paints count its resource
 * locations, and the Ward check looks at the shape of the data its first location names. Other
 * classes state their lobe count in the "NumLobes" dataset.
 */
#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/node/ResourceSemantics.h>

#include <algorithm>
#include <cstdint>

namespace lumf {

namespace {

const std::string& lobesOperatorName()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::string name = getResourceSemanticKey(SpecularLobes);
    return name;
}

/// Car paints keep their lobes as the locations of their "Lobes" operator,
/// or of the lookup operators of an arithmetic one.
int countCarPaintLobes(const LumfRepresentationNode& representation)
{
    const LumfResourceOperatorNode* lobes = getLobesResourceOperator(representation);
    if (const auto* lookup = dynamic_cast<const LumfResourceLookupOperatorNode*>(lobes))
        return static_cast<int>(getNumResourceLocations(*lookup));
    if (!dynamic_cast<const LumfArithmeticResourceOperatorNode*>(lobes))
        return 0;
    std::vector<LumfResourceLookupOperatorNode*> lookups;
    collectDescendantNodes(*lobes, lookups, false);
    // The largest count is taken, not the sum: lookups with 3, 3 and 1 locations give 3 lobes.
    std::size_t most = 0;
    for (const LumfResourceLookupOperatorNode* lookup : lookups)
        most = std::max(most, getNumResourceLocations(*lookup));
    return static_cast<int>(most);
}

} // namespace

// Null when there is no resources child, no child of that name, or one that is not a resource
// operator.
LumfResourceOperatorNode* getLobesResourceOperator(const LumfRepresentationNode& representation)
{
    const auto* operators = representation.getResourcesChild();
    return operators
        ? dynamic_cast<LumfResourceOperatorNode*>(operators->getChild(lobesOperatorName()))
        : nullptr;
}

int getNumLobes(const LumfRepresentationNode& representation)
{
    const RepresentationClass representationClass = getRepresentationClass(representation, true);
    if (representationClass == RepresentationClass::CarPaint
        || representationClass == RepresentationClass::CarPaint2)
        return countCarPaintLobes(representation);
    std::int32_t lobes = 0;
    // A count that cannot be read means one lobe; a car paint without a lobes operator gives 0
    // instead.
    return representation.readIntData("NumLobes", &lobes, 1) ? lobes : 1;
}

std::optional<WardModelVariant> getWardModelVariant(const LumfWardSpecularModelNode& model)
{
    const auto* lookup
        = dynamic_cast<const LumfResourceLookupOperatorNode*>(getLobesResourceOperator(model));
    const std::string location = lookup ? getResourceLocation(*lookup, 0) : std::string();
    // The location is empty when `lookup` is null, so this test also guards the dereference.
    const LumfDataNode* data = location.empty() ? nullptr : findDataResource(*lookup, location);
    std::vector<std::uint64_t> shape;
    // Needs a third axis of extent 3: {64, 64, 3} is a covariance, {64, 64, 2} and {64, 64} are
    // not.
    if (data && data->getDataShape("Data", shape) && shape.size() > 2 && shape[2] == 3)
        return WardModelVariant::Covariance;
    return std::nullopt;
}

} // namespace lumf
