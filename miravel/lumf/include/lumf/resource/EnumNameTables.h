#pragma once

#include <lumf/ModelVariants.h>
#include <lumf/RepresentationClass.h>
#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <string>

/// How light scatters inside a volumetric representation.
struct PhaseFunctionBase {
    enum value_type : std::int32_t { HenyeyGreenstein };
    static constexpr const char* texts[] = { "HenyeyGreenstein" };
};

extern template class ov::SmartEnum<PhaseFunctionBase>;

// The name tables of the options an item or node stores as text. Each is one
// process-wide ov::SmartEnum: known names have the values 0, 1, ... in table
// order, a name outside the table becomes an entry of the unknown value (the
// number of known names), an empty name gives no entry (unset). The tables
// live beside the decoders that evaluate the options (ModelVariants.h); these
// are their names in the item tree.

namespace lumf::resource {

/// "Model" of Lambert diffuse models: "Lambert"; unknown 1.
using DiffuseModel = ov::SmartEnum<DiffuseVariantBase>;
/// "Model" of specular models: "Gaussian" ... "GGX"; unknown 7.
using SpecularModel = ov::SmartEnum<SpecularVariantBase>;
/// "Variant" of specular models and "GeometryTerm" of transmission models;
/// unknown 11.
using BrdfVariant = ov::SmartEnum<BrdfModelVariantBase>;
/// "FresnelVariant" and "FresnelVariantExternal"; unknown 5.
using FresnelVariant = ov::SmartEnum<FresnelVariantBase>;
/// "TransmissionModel": "RefractiveDirac", "NonRefractiveDirac", "GGX";
/// unknown 3.
using TransmissionModel = ov::SmartEnum<TransmissionVariantBase>;
/// "TransmissionVariant" and "Variant" of transmission model nodes:
/// "NoSolidAngleCompression", "DSPBR2020x"; unknown 2.
using TransmissionVariant = ov::SmartEnum<ClearcoatRefractionVariantBase>;
/// "Model" of sheen models: "Charlie"; unknown 1.
using SheenModel = ov::SmartEnum<SheenVariantBase>;
/// "Variant" of sheen models: "Estevez2017"; unknown 1.
using SheenVariant = ov::SmartEnum<SheenBrdfModelVariantBase>;
/// "PhaseFunction" of volumetric representations: "HenyeyGreenstein"; unknown 1.
using PhaseFunction = ov::SmartEnum<PhaseFunctionBase>;
/// "Type" of tabulated BRDFs: "HalfDiffIsotropicNonreciprocal", "ThetaFI";
/// unknown 2.
using TabulatedBrdfType = ov::SmartEnum<TabulatedBrdfTypeBase>;
/// "AnisotropyVariant" of specular models: "Covariance"; unknown 1.
using AnisotropyVariant = ov::SmartEnum<LobeParameterizationBase>;
/// "Variant" of compensation models: "KullaConty2017", "Dassault2019",
/// "TabulatedAlbedos"; unknown 3.
using EnergyPreservationVariant = ov::SmartEnum<EnergyPreservationVariantBase>;
/// "RepresentationClass": "SVBRDF" ... "TransmissiveLayered"; unknown 9.
using lumf::RepresentationClass;

/// Lookups by name for callers that hold a text. Stateless; any thread.
/// Nothing throws but for allocation.
struct EnumNameTable {
    /// The specular-model entry of `name`; unknown names give an entry of
    /// value 7, an empty name none.
    static SpecularModel valueOfSpecularModel(const std::wstring& name);
    /// The Fresnel-variant entry of `name`; unknown names give an entry of
    /// value 5, an empty name none.
    static FresnelVariant valueOfFresnelVariant(const std::wstring& name);
};

} // namespace lumf::resource
