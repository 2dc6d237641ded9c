#pragma once

// Every node class of the material file, declared only. Include this where a
// node class is named but not used; the definitions are spread over a few
// group headers (NodeClasses.h includes them all).

namespace lumf {

class LumfBaseNode;
class LumfRegularNode;

// Class templates of composite type keys: E is the element class named in the
// key, B the direct base class.
template <class E, class B> class LumfCollectionNode;
template <class E, class B> class LumfEnumerationNode;
template <class E> class LumfLookupNode;

// Named collections and enumerations (CollectionNodes.h).
class LumfMiravelToolCollectionNode;
class LumfPresetCollectionNode;
class LumfCameraEnumerationNode;
class LumfLEDEnumerationNode;
class LumfLinearLightEnumerationNode;
class LumfPerspectiveProjectionEnumerationNode;
class LumfProjectorEnumerationNode;

// Metadata, material, edit, preset and preview (MaterialNodes.h).
class LumfMetaDataNode;
class LumfFileInfoNode;
class LumfProcessingInfoNode;
class LumfRepresentationInfoNode;
class LumfMaterialNode;
class LumfMiravelToolNode;
class LumfMiravelEditNode;
class LumfPresetNode;
class LumfPreviewImageParametersNode;

// Colour specifications and spectra (ColorSpecNodes.h).
class LumfColorSpecNode;
class LumfSpectralSpecNode;
class LumfSpectrumArrayNode;

// Measurements, device specifications, geometries, apertures, cameras and lamps
// (MeasurementNodes.h).
class LumfMeasurementNode;
class LumfMeasurementGeometryNode;
class LumfMeasurementSampleNode;
class LumfReflectanceSampleNode;
class LumfTransmittanceSampleNode;
class LumfAuxiliaryDataNode;
class LumfDeviceSpecNode;
class LumfHelixDeviceSpecNode;
class LumfFixedGeometryDeviceSpecNode;
class LumfSingleAngleDeviceSpecNode;
class LumfMultiAngleDeviceSpecNode;
class LumfSphereGeometryDeviceSpecNode;
class LumfEmitterGeometryNode;
class LumfDirectionalLightNode;
class LumfAnnularLightNode;
class LumfSphereGeometryNode;
class LumfPickupGeometryNode;
class LumfOrthographicViewNode;
class LumfMeasurementApertureNode;
class LumfDiscApertureNode;
class LumfRectangularApertureNode;
class LumfCameraNode;
class LumfResponseCurveNode;
class LumfLampNode;
class LumfLEDNode;
class LumfLinearLightNode;
class LumfProjectorNode;
class LumfPerspectiveProjectionNode;
class LumfTurnTableNode;
class LumfRoiNode;

// Samplers, tables and sparse data (SamplerNodes.h).
class LumfAbstractSamplerNode;
class LumfFactorizedSamplerNode;
class LumfWardSamplerNode;
class LumfHemisphereLUTNode;
class LumfSparseMatrixNode;
class LumfSparseChannelNode;

// Representations (RepresentationNodes.h).
class LumfRepresentationNode;
class LumfLayeredNode;
class LumfVolumetricRepresentationNode;
class LumfTabulatedBrdfNode;
class LumfSparseRepresentationNode;
class LumfCarpaintFlakesNode;
class LumfFlakesBtfNode;
class LumfSheenCompensationModelNode;
class LumfChunkedDataNode;
class LumfBdiNode;
class LumfDfmfNode;
class LumfDpvfNode;
class LumfRepresentationLookupNode;
class LumfRepresentationOperatorNode;
class LumfSummationOperatorNode;
class LumfSvbrdfNode;
class LumfCarpaintNode;
class LumfMultiplicationOperatorNode;
class LumfSubtractionOperatorNode;
class LumfDivisionOperatorNode;
class LumfLayeringOperatorNode;
class LumfRepresentationFilterNode;
class LumfClearCoatFilterNode;
class LumfDisplacementFilterNode;
class LumfTransparencyFilterNode;
class LumfDiffuseModelNode;
class LumfLambertDiffuseModelNode;
class LumfSpecularModelNode;
class LumfGGXSpecularModelNode;
class LumfCookTorranceSpecularModelNode;
class LumfWardSpecularModelNode;
class LumfPhongSpecularModelNode;
class LumfBlinnPhongSpecularModelNode;
class LumfGaussianSpecularModelNode;
class LumfCompensationModelNode;
class LumfDiffuseCompensationModelNode;
class LumfSpecularCompensationModelNode;
class LumfSheenModelNode;
class LumfCharlieSheenModelNode;
class LumfTransmissionModelNode;
class LumfNonRefractiveDiracTransmissionModelNode;
class LumfRefractiveDiracTransmissionModelNode;
class LumfGGXTransmissionModelNode;

// Resources (ResourceNodes.h).
class LumfResourceNode;
class LumfDataNode;
class LumfImageNode;
class LumfJp2kCompressedDataNode;
class LumfPcaCompressedDataNode;
class LumfUniformNode;
class LumfColorNode;
class LumfTrichromaticColorNode;
class LumfSpectrumNode;
class LumfResourceCollectionNode;
class LumfResourceEnumerationNode;
class LumfMipMapNode;

// Resource operators (ResourceOperatorNodes.h).
class LumfResourceOperatorNode;
class LumfArithmeticResourceOperatorNode;
class LumfAbstractLookupOperatorNode;
class LumfResourceLookupOperatorNode;
class LumfChunkLookupOperatorNode;

} // namespace lumf
