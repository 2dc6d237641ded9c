/*
 * Builds representation items in memory, so tests can have SVBRDF materials and clear coat filters
 * without reading a file. The material is a small tree: a parent item that owns a diffuse and a
 * specular child, each carrying its own resources. Both builders return a unique_ptr, so the
 * caller owns the result and can still change it before handing it on.
 */
#pragma once

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <memory>
#include <string>
#include <vector>

// Representation items of SVBRDF materials built in memory.

namespace MIRAVEL::brdf::test {

using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;

// Used when a test does not ask for a version. Being inline, it is one object shared by all
// sources that include this header.
inline const lumf::LumfVersion current { 1, 9, 0 };

/// An SVBRDF item: a Lambert diffuse and a GGX specular model with Schlick
/// Fresnel, uniform parameters.
inline std::unique_ptr<LumfRepresentationItem> svbrdfItem(
    const std::wstring& representationClass, const lumf::LumfVersion& version = current)
{
    // The parent and both children get the same version, so a test for another version never sees
    // a mixed tree.
    auto item = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::Svbrdf, version);
    item->setRepresentationClass(lumf::RepresentationClass(representationClass));
    auto diffuse = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::LambertDiffuseModel, version);
    diffuse->setResourceItem(lumf::DiffuseColor,
        std::make_unique<LumfResourceItem>(std::vector<float> { 0.2f, 0.3f, 0.4f },
            lumf::RepresentationParameterType(RepresentationParameterTypeBase::Color)));
    auto specular = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::SpecularModel, version);
    specular->setStringParameter("Model", std::wstring(L"GGX"));
    specular->setStringParameter("FresnelVariant", std::wstring(L"Schlick1994"));
    // These are booleans and are put straight into the parameter map, while the model names go in
    // as wide strings.
    specular->getParameters()["Fresnel"] = true;
    specular->getParameters()["Normalized"] = true;
    specular->setResourceItem(lumf::SpecularLobes,
        std::make_unique<LumfResourceItem>(std::vector<float> { 0.3f },
            lumf::RepresentationParameterType(RepresentationParameterTypeBase::Lobe)));
    specular->setResourceItem(lumf::SpecularFresnel,
        std::make_unique<LumfResourceItem>(std::vector<float> { 0.04f },
            lumf::RepresentationParameterType(RepresentationParameterTypeBase::Fresnel)));
    // Ownership moves to the parent, so both local pointers are null from here on. Anything to be
    // set on the children has to be set before this.
    item->addSubItem(std::move(diffuse));
    item->addSubItem(std::move(specular));
    return item;
}

// The transmission name is passed on as given, so a test can also use one that is not known. The
// variant is fixed and no specular model is named.
inline std::unique_ptr<LumfRepresentationItem> clearCoatFilter(const wchar_t* transmission)
{
    auto filter = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::ClearCoatFilter, current);
    filter->setStringParameter("TransmissionModel", std::wstring(transmission));
    filter->setStringParameter("TransmissionVariant", std::wstring(L"NoSolidAngleCompression"));
    return filter;
}

} // namespace MIRAVEL::brdf::test
