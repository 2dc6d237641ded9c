/*
 * Condenses a resource operator node into a few plain fields: its parameter type, two spectral
 * flags, and the pixel and physical sizes where the node reports them.
 */
#include <lumf/resource/ResourceSummary.h>

#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>

namespace lumf::resource {

ResourceSummary::ResourceSummary(const LumfResourceOperatorNode& node)
    : parameterType(getResourceSemanticParameterType(getResourceSemantic(node)))
    , spectral(node.isSpectral())
    , spectrallyReadable(node.isSpectralConvertible(false))
{
    int width = 0;
    int height = 0;
    // A negative size must not reach the casts, where -1 would wrap to 4294967295; the pixel
    // fields are then left unassigned here.
    if (node.getPixelSize(width, height) && width >= 0 && height >= 0) {
        widthPixels = static_cast<std::uint32_t>(width);
        heightPixels = static_cast<std::uint32_t>(height);
    }
    double widthInMM = 0.0;
    double heightInMM = 0.0;
    if (node.getSizeMM(widthInMM, heightInMM)) {
        widthMM = static_cast<float>(widthInMM);
        heightMM = static_cast<float>(heightInMM);
    }
}

} // namespace lumf::resource
