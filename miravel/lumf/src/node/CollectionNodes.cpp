// The class templates of composite keys, and every instance of them in one
// place: the headers only declare the members, so the 146 instances are
// compiled once here rather than in each source naming one.

#include <lumf/node/NodeClasses.h>

#include "TypeKeys.h"

#include <string_view>
#include <type_traits>

namespace lumf {

namespace {

// The key of the base as the second argument of a composite key: none over
// LumfBaseNode, the base's own key otherwise.
template <class B> std::string baseArgumentKey()
{
    if constexpr (std::is_same_v<B, LumfBaseNode>)
        return {};
    else
        return B::staticTypeKey();
}

template <class E, class B> std::string compositeKeyOf(std::string_view form)
{
    return detail::compositeTypeKey(form, E::staticTypeKey(), baseArgumentKey<B>());
}

} // namespace

template <class E, class B> const std::string& LumfCollectionNode<E, B>::staticTypeKey()
{
    static const std::string key = compositeKeyOf<E, B>("Collection");
    return key;
}

template <class E, class B> const std::string& LumfCollectionNode<E, B>::getTypeKey() const
{
    return staticTypeKey();
}

template <class E, class B> const std::string& LumfEnumerationNode<E, B>::staticTypeKey()
{
    static const std::string key = compositeKeyOf<E, B>("Enumeration");
    return key;
}

template <class E, class B> const std::string& LumfEnumerationNode<E, B>::getTypeKey() const
{
    return staticTypeKey();
}

// Registered instances, and the instances that named classes derive from.
template class LumfEnumerationNode<LumfRegularNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRegularNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMetaDataNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMetaDataNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfFileInfoNode, LumfBaseNode>;
template class LumfCollectionNode<LumfFileInfoNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfProcessingInfoNode, LumfBaseNode>;
template class LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRepresentationInfoNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRepresentationInfoNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfResourceLookupOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfResourceLookupOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfArithmeticResourceOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfArithmeticResourceOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfChunkLookupOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfChunkLookupOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMipMapNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfTrichromaticColorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfTrichromaticColorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSpectrumNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSpectrumNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDataNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDataNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfJp2kCompressedDataNode, LumfBaseNode>;
template class LumfCollectionNode<LumfJp2kCompressedDataNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfPcaCompressedDataNode, LumfBaseNode>;
template class LumfCollectionNode<LumfPcaCompressedDataNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfImageNode, LumfBaseNode>;
template class LumfCollectionNode<LumfImageNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfUniformNode, LumfBaseNode>;
template class LumfCollectionNode<LumfUniformNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRepresentationLookupNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRepresentationLookupNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfChunkedDataNode, LumfBaseNode>;
template class LumfCollectionNode<LumfChunkedDataNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDfmfNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDfmfNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDpvfNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDpvfNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfBdiNode, LumfBaseNode>;
template class LumfCollectionNode<LumfBdiNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSummationOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSummationOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSvbrdfNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSvbrdfNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfCarpaintNode, LumfBaseNode>;
template class LumfCollectionNode<LumfCarpaintNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMultiplicationOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMultiplicationOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSubtractionOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSubtractionOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDivisionOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDivisionOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfLayeringOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfLayeringOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfLayeredNode, LumfBaseNode>;
template class LumfCollectionNode<LumfLayeredNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfLambertDiffuseModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfLambertDiffuseModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfGGXSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfGGXSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfCookTorranceSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfCookTorranceSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfWardSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfWardSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfPhongSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfPhongSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfBlinnPhongSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfBlinnPhongSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfGaussianSpecularModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfGaussianSpecularModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDiffuseCompensationModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDiffuseCompensationModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSpecularCompensationModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSpecularCompensationModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSheenCompensationModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSheenCompensationModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfCharlieSheenModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfCharlieSheenModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfVolumetricRepresentationNode, LumfBaseNode>;
template class LumfCollectionNode<LumfVolumetricRepresentationNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfNonRefractiveDiracTransmissionModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfNonRefractiveDiracTransmissionModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRefractiveDiracTransmissionModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRefractiveDiracTransmissionModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfGGXTransmissionModelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfGGXTransmissionModelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMeasurementNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMeasurementGeometryNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMiravelEditNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMiravelEditNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfCameraNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfLEDNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfLinearLightNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfProjectorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfPerspectiveProjectionNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfResponseCurveNode, LumfBaseNode>;
template class LumfCollectionNode<LumfResponseCurveNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfTurnTableNode, LumfBaseNode>;
template class LumfCollectionNode<LumfTurnTableNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRoiNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRoiNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfFactorizedSamplerNode, LumfBaseNode>;
template class LumfCollectionNode<LumfFactorizedSamplerNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfWardSamplerNode, LumfBaseNode>;
template class LumfCollectionNode<LumfWardSamplerNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfHemisphereLUTNode, LumfBaseNode>;
template class LumfCollectionNode<LumfHemisphereLUTNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSpectralSpecNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSpectralSpecNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSparseMatrixNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSparseMatrixNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSparseRepresentationNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSparseRepresentationNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSparseChannelNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSparseChannelNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfTabulatedBrdfNode, LumfBaseNode>;
template class LumfCollectionNode<LumfTabulatedBrdfNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfCarpaintFlakesNode, LumfBaseNode>;
template class LumfCollectionNode<LumfCarpaintFlakesNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfFlakesBtfNode, LumfBaseNode>;
template class LumfCollectionNode<LumfFlakesBtfNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfClearCoatFilterNode, LumfBaseNode>;
template class LumfCollectionNode<LumfClearCoatFilterNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDisplacementFilterNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDisplacementFilterNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfTransparencyFilterNode, LumfBaseNode>;
template class LumfCollectionNode<LumfTransparencyFilterNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMaterialNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMaterialNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfColorSpecNode, LumfBaseNode>;
template class LumfCollectionNode<LumfColorSpecNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfSpectrumArrayNode, LumfBaseNode>;
template class LumfCollectionNode<LumfSpectrumArrayNode, LumfBaseNode>;
template class LumfCollectionNode<LumfPresetNode, LumfBaseNode>;
template class LumfCollectionNode<LumfRepresentationNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>;
template class LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>;
template class LumfCollectionNode<LumfDeviceSpecNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfDeviceSpecNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>;
template class LumfCollectionNode<LumfMiravelToolNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfMiravelToolNode, LumfBaseNode>;
template class LumfCollectionNode<LumfPreviewImageParametersNode, LumfBaseNode>;
template class LumfEnumerationNode<LumfRegularNode, LumfRegularNode>;

} // namespace lumf
