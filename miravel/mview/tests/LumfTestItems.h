/*
 * Builds small representation trees in memory, so that material tests need no file on disk. Each
 * builder creates its nodes, sets parameters and uniform resources on them and then moves them
 * into their parent, which leaves the caller owning the whole tree through the returned root. The
 * coated tree reuses the plain SVBRDF as its lower layer.
 */
#pragma once

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <memory>
#include <string>
#include <vector>

// Representation items built in memory for the file-backed material's tests.

namespace MIRAVEL::mview::test {

using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;
using ItemType = lumf::resource::RepresentationItemType;
// Shared by all nodes built here, so a tree does not mix versions. Being inline, it is one object
// however many sources include the header.
inline const lumf::LumfVersion kVersion { 1, 9, 0 };

// Wraps a few numbers as a resource that does not vary over the surface. The type tells how they
// are to be read: three values as a colour, or a single one as a lobe, a Fresnel value or an index
// of refraction.
inline std::unique_ptr<LumfResourceItem> uniformItem(
    std::vector<float> values, RepresentationParameterTypeBase::value_type type)
{
    return std::make_unique<LumfResourceItem>(values, lumf::RepresentationParameterType(type));
}

/// An SVBRDF of a Lambert diffuse and a GGX lobe of 0.3 with Schlick Fresnel.
inline std::unique_ptr<LumfRepresentationItem> svbrdfBase()
{
    auto base = std::make_unique<LumfRepresentationItem>(ItemType::Svbrdf, kVersion);
    base->setRepresentationClass(lumf::RepresentationClass(std::wstring(L"SVBRDF")));
    auto diffuse
        = std::make_unique<LumfRepresentationItem>(ItemType::LambertDiffuseModel, kVersion);
    diffuse->setResourceItem(lumf::DiffuseColor,
        uniformItem({ 0.2f, 0.3f, 0.4f }, RepresentationParameterTypeBase::Color));
    auto specular = std::make_unique<LumfRepresentationItem>(ItemType::SpecularModel, kVersion);
    specular->setStringParameter("Model", std::wstring(L"GGX"));
    specular->setStringParameter("FresnelVariant", std::wstring(L"Schlick1994"));
    // These two are flags and go into the parameter map as booleans, while the model and variant
    // names above are wide strings set through their own function.
    specular->getParameters()["Fresnel"] = true;
    specular->getParameters()["Normalized"] = true;
    specular->setResourceItem(
        lumf::SpecularLobes, uniformItem({ 0.3f }, RepresentationParameterTypeBase::Lobe));
    specular->setResourceItem(
        lumf::SpecularFresnel, uniformItem({ 0.04f }, RepresentationParameterTypeBase::Fresnel));
    // Moving hands the children to the base and leaves the local pointers null, so everything must
    // be set on them before this point. The diffuse part becomes the first child and the specular
    // part the second.
    base->addSubItem(std::move(diffuse));
    base->addSubItem(std::move(specular));
    return base;
}

/// A clear coat of index 1.5 over the SVBRDF as a transmissive layered
/// representation; with `rough` its reflection is a GGX lobe of 0.2.
inline std::unique_ptr<LumfRepresentationItem> coatedSvbrdf(bool rough)
{
    auto coat = std::make_unique<LumfRepresentationItem>(ItemType::SummationOperator, kVersion);
    coat->setRepresentationClass(lumf::RepresentationClass(std::wstring(L"SVBSDF")));
    auto specular = std::make_unique<LumfRepresentationItem>(ItemType::SpecularModel, kVersion);
    // Without the rough branch the node gets neither a model name nor a lobe resource; the Fresnel
    // variant is set in both cases.
    if (rough) {
        specular->setStringParameter("Model", std::wstring(L"GGX"));
        specular->setStringParameter("Variant", std::wstring(L"Ross2005"));
        specular->setResourceItem(
            lumf::SpecularLobes, uniformItem({ 0.2f }, RepresentationParameterTypeBase::Lobe));
    }
    specular->setStringParameter("FresnelVariant", std::wstring(L"SimpleFresnel"));
    auto transmission
        = std::make_unique<LumfRepresentationItem>(ItemType::TransmissionModel, kVersion);
    transmission->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
    transmission->setStringParameter(
        "TransmissionVariant", std::wstring(L"NoSolidAngleCompression"));
    // The index of refraction sits on the transmission node only; the specular node of the coat
    // carries no Fresnel resource of its own.
    transmission->setResourceItem(
        lumf::TransmissionIOR, uniformItem({ 1.5f }, RepresentationParameterTypeBase::IOR));
    coat->addSubItem(std::move(specular));
    coat->addSubItem(std::move(transmission));

    auto layered = std::make_unique<LumfRepresentationItem>(ItemType::LayeringOperator, kVersion);
    layered->setRepresentationClass(
        lumf::RepresentationClass(std::wstring(L"TransmissiveLayered")));
    // The order of the children is the order of the layers: the coat on top goes in first, the
    // SVBRDF beneath it second.
    layered->addSubItem(std::move(coat));
    layered->addSubItem(svbrdfBase());
    return layered;
}

} // namespace MIRAVEL::mview::test
