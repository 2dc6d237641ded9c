#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/node/ResourceOperatorNodes.h>

#include <miravel/utils/Texture.h>

namespace lumf {

void setNumResourceLocations(LumfResourceOperatorNode&, std::size_t)
{
}
void clearLocatedColorSpecs(LumfResourceOperatorNode&, ResourceLocation)
{
}
void setLocatedColorSpecPath(LumfResourceOperatorNode&, const std::string&, ResourceLocation)
{
}
void setLocatedColorSpec(LumfResourceOperatorNode&, const LumfBaseNode*, ResourceLocation)
{
}
void setOperatorDimensions(
    LumfResourceOperatorNode&, const std::vector<std::wstring>&, ResourceLocation)
{
}
void setLocatedSizeMM(LumfResourceOperatorNode&, double, double, ResourceLocation)
{
}
void setLocatedTextureOrigin(LumfResourceOperatorNode&, ImageOrigin, ResourceLocation)
{
}
void setLocatedParameterType(
    LumfResourceOperatorNode&, RepresentationParameterType, ResourceLocation)
{
}
bool writeLocatedImages(LumfResourceOperatorNode&,
    const std::vector<MIRAVEL::utils::Texture<float>>&, const std::vector<std::uint64_t>&,
    const std::vector<std::uint64_t>&, ResourceLocation)
{
    return false;
}

} // namespace lumf
