#pragma once

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <memory>
#include <string>

namespace lumf::test {

/// Item types that several tests build trees of.
inline constexpr int svbrdfOperator = resource::RepresentationItemType::Svbrdf;
inline constexpr int specularModel = resource::RepresentationItemType::SpecularModel;
inline constexpr int transparencyFilter = resource::RepresentationItemType::TransparencyFilter;
inline constexpr int layeringOperator = resource::RepresentationItemType::LayeringOperator;

/// A new representation item of `type`, with the "Model" parameter that
/// decides its node class when `model` is not empty.
inline std::unique_ptr<resource::LumfRepresentationItem> makeItem(
    int type, const std::wstring& model = {})
{
    auto item = std::make_unique<resource::LumfRepresentationItem>(type);
    if (!model.empty())
        item->setStringParameter("Model", model);
    return item;
}

/// Model items that are written without resources of their own.
inline std::unique_ptr<resource::LumfRepresentationItem> lambert()
{
    return makeItem(resource::RepresentationItemType::LambertDiffuseModel, L"Lambert");
}
inline std::unique_ptr<resource::LumfRepresentationItem> ggx()
{
    return makeItem(resource::RepresentationItemType::SpecularModel, L"GGX");
}
inline std::unique_ptr<resource::LumfRepresentationItem> charlie()
{
    return makeItem(resource::RepresentationItemType::CharlieSheenModel, L"Charlie");
}

} // namespace lumf::test
