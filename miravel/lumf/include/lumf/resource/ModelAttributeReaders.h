#pragma once

#include <lumf/ModelVariants.h>
#include <lumf/node/NodeClassesFwd.h>

// Readers of the enumerated string datasets of model nodes. Each reads one
// string dataset as a wide string: a non-empty text gives the table's entry
// (a text outside the table is added to it as an unknown value carrying the
// text), an empty text gives the unset value, and an absent dataset gives
// the default argument when it is set, else the reader's own fallback.
// Node arguments are borrowed; nothing throws beyond what reading the node
// throws. The name tables are thread-safe; a node is read by one thread at a
// time.

namespace lumf::resource {

/// "FresnelVariant"; absent: `defaultValue` (unset by default).
MIRAVEL::decode::FresnelVariant readFresnelVariantDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::FresnelVariant& defaultValue = {});

/// "BrdfModel" among the BRDF model variants; absent: `defaultValue` (unset
/// by default).
MIRAVEL::decode::BrdfModelVariant readBrdfModelDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::BrdfModelVariant& defaultValue = {});

/// "OriginalSpecularModel" among the specular model kinds; absent:
/// `defaultValue` when set, else Ward.
MIRAVEL::decode::SpecularVariant readOriginalSpecularModel(
    const LumfBaseNode& node, const MIRAVEL::decode::SpecularVariant& defaultValue = {});

/// "AnisotropyVariant" among the anisotropy variants; absent: `defaultValue`
/// when set, else the layout the node's class gives its lobes (unset for
/// every class but Ward).
MIRAVEL::decode::LobeParameterization readAnisotropyVariant(const LumfSpecularModelNode& node,
    const MIRAVEL::decode::LobeParameterization& defaultValue = {});

/// "Type" of a tabulated BRDF or flakes BTF among the tabulation types;
/// absent: `defaultValue` when set, else "ThetaFI".
MIRAVEL::decode::TabulatedBrdfType readTabulationTypeDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::TabulatedBrdfType& defaultValue = {});

/// "Variant" of a compensation model among the energy-preservation
/// variants; absent: `defaultValue` when set, else Dassault2019.
MIRAVEL::decode::EnergyPreservationVariant readEnergyPreservationVariant(
    const LumfBaseNode& node, const MIRAVEL::decode::EnergyPreservationVariant& defaultValue = {});

} // namespace lumf::resource

namespace MIRAVEL::brdf {

/// "Variant" of a sheen model among the sheen variants; absent:
/// `defaultValue` when set, else the class's own variant (Estevez2017 for
/// the Charlie sheen).
decode::SheenBrdfModelVariant readModelVariant(
    const lumf::LumfSheenModelNode& node, const decode::SheenBrdfModelVariant& defaultValue = {});

} // namespace MIRAVEL::brdf
