#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/resource/EnumNameTables.h>

// The minimum material-file format version a representation needs, computed
// from a representation node or from a representation item, and the support
// test decoders apply before decoding. Versions below 0.1.0 count as unset;
// 1.100.0 (feature 28) marks what no released format supports.
//
// All functions are stateless and only read the nodes and items they are
// given (borrowed, never kept); several threads may call them while nobody
// changes those nodes or items. Unknown names never fail: they give 1.100.0.
// The item rule throws boost::bad_get when a string, boolean or int
// parameter it reads holds another alternative; the node rules pass on the
// file layer's exceptions.

namespace lumf {

class LumfRepresentationNode;
class LumfResourceOperatorNode;

/// A specular lobe. `lobes` of 2 or more outside the car-paint classes is
/// only allowed for GGX, and only by an unreleased format.
LumfVersion getMinimumVersionForSpecular(const RepresentationClass& representationClass,
    const resource::SpecularModel& model, const resource::BrdfVariant& variant, bool fresnel,
    const resource::FresnelVariant& fresnelVariant, unsigned lobes);

/// A transmission model; 1.100.0 for a combination no format knows.
LumfVersion getMinimumVersionForTransmission(const resource::TransmissionModel& model,
    const resource::TransmissionVariant& variant, const resource::FresnelVariant& fresnelVariant,
    const resource::BrdfVariant& geometryTerm);

/// The transmission of a clear coat under `representationClass`; 1.100.0 for
/// a combination no format knows.
LumfVersion getMinimumVersionForCoatTransmission(const resource::TransmissionModel& model,
    const resource::TransmissionVariant& variant, const RepresentationClass& representationClass);

/// A tabulated BRDF of `type`: "ThetaFI" needs 1.2.0, anything else 1.0.0.
LumfVersion getMinimumVersionForTabulatedType(const resource::TabulatedBrdfType& type);

/// The minimum version of a representation node; 1.100.0 for null.
LumfVersion getMinimumVersionForRepresentation(const LumfRepresentationNode* node);

/// The minimum version of a resource operator node; -1.-1.-1 for null.
LumfVersion getMinimumVersionForResourceOperator(const LumfResourceOperatorNode* node);

/// Mode 0: the stored "Version" (-1.-1.-1 when absent); mode 2: the stored
/// one, or the computed one when the stored one is below 0.1.0; any other
/// mode: the computed one.
LumfVersion getRepresentationVersion(const LumfRepresentationNode* node, int mode);

/// True when the stored version (else the computed one) lies between 0.1.0
/// and the current version, both included.
bool isRepresentationVersionSupported(const LumfRepresentationNode* node);

} // namespace lumf

namespace lumf::resource {

class LumfRepresentationItem;

/// The minimum version of a representation item and its tree; 1.100.0 for
/// null.
LumfVersion getMinimumVersionForItem(const LumfRepresentationItem* item);

} // namespace lumf::resource
