#pragma once

// The one list of the node classes of the material file. A new node class
// adds its row here and its definition in its group header and source;
// the forward declarations (NodeClassesFwd.h), the node-type registry and the
// explicit instances of the composite class templates (CollectionNodes.cpp)
// all follow from this list.
//
// Each row is X(kind, Class, Element), Class or Element empty where unused:
//   PLAIN                  Class, registered under its own key;
//   WITH_COMPOSITES        Class, then Enumeration<Class> and Collection<Class>;
//   WITH_COLLECTION        Class, then Collection<Class>;
//   COLLECTION_OF          Collection<Element> only;
//   ENUMERATION_OF         Enumeration<Element> only;
//   ENUMERATION_OF_REGULAR the enumeration of Element over LumfRegularNode;
//   NAMED_COLLECTION       Class, which derives from Collection<Element> and is
//                          registered instead of it (the same for
//   NAMED_ENUMERATION      Enumeration<Element>);
//   ABSTRACT               Class, declared only: it names an element of
//                          composite keys or is an intermediate base.
// Collection<E> and Enumeration<E> stand for LumfCollectionNode<E, LumfBaseNode>
// and LumfEnumerationNode<E, LumfBaseNode>. Registered rows come in the order
// of the format's registration table.

#define LUMF_NODE_CLASS_LIST(X)                                                                    \
    X(WITH_COMPOSITES, LumfRegularNode, )                                                          \
    X(WITH_COMPOSITES, LumfMetaDataNode, )                                                         \
    X(WITH_COMPOSITES, LumfFileInfoNode, )                                                         \
    X(WITH_COMPOSITES, LumfProcessingInfoNode, )                                                   \
    X(WITH_COMPOSITES, LumfRepresentationInfoNode, )                                               \
    X(WITH_COMPOSITES, LumfResourceLookupOperatorNode, )                                           \
    X(WITH_COMPOSITES, LumfArithmeticResourceOperatorNode, )                                       \
    X(WITH_COMPOSITES, LumfChunkLookupOperatorNode, )                                              \
    X(PLAIN, LumfResourceCollectionNode, )                                                         \
    X(PLAIN, LumfResourceEnumerationNode, )                                                        \
    X(WITH_COLLECTION, LumfMipMapNode, )                                                           \
    X(WITH_COMPOSITES, LumfTrichromaticColorNode, )                                                \
    X(WITH_COMPOSITES, LumfSpectrumNode, )                                                         \
    X(WITH_COMPOSITES, LumfDataNode, )                                                             \
    X(WITH_COMPOSITES, LumfJp2kCompressedDataNode, )                                               \
    X(WITH_COMPOSITES, LumfPcaCompressedDataNode, )                                                \
    X(WITH_COMPOSITES, LumfImageNode, )                                                            \
    X(WITH_COMPOSITES, LumfUniformNode, )                                                          \
    X(WITH_COMPOSITES, LumfRepresentationLookupNode, )                                             \
    X(WITH_COMPOSITES, LumfChunkedDataNode, )                                                      \
    X(WITH_COMPOSITES, LumfDfmfNode, )                                                             \
    X(WITH_COMPOSITES, LumfDpvfNode, )                                                             \
    X(WITH_COMPOSITES, LumfBdiNode, )                                                              \
    X(WITH_COMPOSITES, LumfSummationOperatorNode, )                                                \
    X(WITH_COMPOSITES, LumfSvbrdfNode, )                                                           \
    X(WITH_COMPOSITES, LumfCarpaintNode, )                                                         \
    X(WITH_COMPOSITES, LumfMultiplicationOperatorNode, )                                           \
    X(WITH_COMPOSITES, LumfSubtractionOperatorNode, )                                              \
    X(WITH_COMPOSITES, LumfDivisionOperatorNode, )                                                 \
    X(WITH_COMPOSITES, LumfLayeringOperatorNode, )                                                 \
    X(WITH_COMPOSITES, LumfLayeredNode, )                                                          \
    X(WITH_COMPOSITES, LumfLambertDiffuseModelNode, )                                              \
    X(WITH_COMPOSITES, LumfGGXSpecularModelNode, )                                                 \
    X(WITH_COMPOSITES, LumfCookTorranceSpecularModelNode, )                                        \
    X(WITH_COMPOSITES, LumfWardSpecularModelNode, )                                                \
    X(WITH_COMPOSITES, LumfPhongSpecularModelNode, )                                               \
    X(WITH_COMPOSITES, LumfBlinnPhongSpecularModelNode, )                                          \
    X(WITH_COMPOSITES, LumfGaussianSpecularModelNode, )                                            \
    X(WITH_COMPOSITES, LumfDiffuseCompensationModelNode, )                                         \
    X(WITH_COMPOSITES, LumfSpecularCompensationModelNode, )                                        \
    X(WITH_COMPOSITES, LumfSheenCompensationModelNode, )                                           \
    X(WITH_COMPOSITES, LumfCharlieSheenModelNode, )                                                \
    X(WITH_COMPOSITES, LumfVolumetricRepresentationNode, )                                         \
    X(WITH_COMPOSITES, LumfNonRefractiveDiracTransmissionModelNode, )                              \
    X(WITH_COMPOSITES, LumfRefractiveDiracTransmissionModelNode, )                                 \
    X(WITH_COMPOSITES, LumfGGXTransmissionModelNode, )                                             \
    X(PLAIN, LumfMeasurementNode, )                                                                \
    X(PLAIN, LumfReflectanceSampleNode, )                                                          \
    X(PLAIN, LumfTransmittanceSampleNode, )                                                        \
    X(PLAIN, LumfAuxiliaryDataNode, )                                                              \
    X(PLAIN, LumfHelixDeviceSpecNode, )                                                            \
    X(PLAIN, LumfSingleAngleDeviceSpecNode, )                                                      \
    X(PLAIN, LumfMultiAngleDeviceSpecNode, )                                                       \
    X(PLAIN, LumfSphereGeometryDeviceSpecNode, )                                                   \
    X(PLAIN, LumfMeasurementGeometryNode, )                                                        \
    X(PLAIN, LumfDirectionalLightNode, )                                                           \
    X(PLAIN, LumfAnnularLightNode, )                                                               \
    X(PLAIN, LumfSphereGeometryNode, )                                                             \
    X(PLAIN, LumfOrthographicViewNode, )                                                           \
    X(PLAIN, LumfDiscApertureNode, )                                                               \
    X(PLAIN, LumfRectangularApertureNode, )                                                        \
    X(WITH_COMPOSITES, LumfMiravelEditNode, )                                                      \
    X(PLAIN, LumfCameraNode, )                                                                     \
    X(NAMED_ENUMERATION, LumfCameraEnumerationNode, LumfCameraNode)                                \
    X(PLAIN, LumfLEDNode, )                                                                        \
    X(NAMED_ENUMERATION, LumfLEDEnumerationNode, LumfLEDNode)                                      \
    X(PLAIN, LumfLinearLightNode, )                                                                \
    X(NAMED_ENUMERATION, LumfLinearLightEnumerationNode, LumfLinearLightNode)                      \
    X(PLAIN, LumfProjectorNode, )                                                                  \
    X(NAMED_ENUMERATION, LumfProjectorEnumerationNode, LumfProjectorNode)                          \
    X(PLAIN, LumfPerspectiveProjectionNode, )                                                      \
    X(NAMED_ENUMERATION, LumfPerspectiveProjectionEnumerationNode, LumfPerspectiveProjectionNode)  \
    X(WITH_COMPOSITES, LumfResponseCurveNode, )                                                    \
    X(WITH_COMPOSITES, LumfTurnTableNode, )                                                        \
    X(WITH_COMPOSITES, LumfRoiNode, )                                                              \
    X(WITH_COMPOSITES, LumfFactorizedSamplerNode, )                                                \
    X(WITH_COMPOSITES, LumfWardSamplerNode, )                                                      \
    X(WITH_COMPOSITES, LumfHemisphereLUTNode, )                                                    \
    X(WITH_COMPOSITES, LumfSpectralSpecNode, )                                                     \
    X(WITH_COMPOSITES, LumfSparseMatrixNode, )                                                     \
    X(WITH_COMPOSITES, LumfSparseRepresentationNode, )                                             \
    X(WITH_COMPOSITES, LumfSparseChannelNode, )                                                    \
    X(WITH_COMPOSITES, LumfTabulatedBrdfNode, )                                                    \
    X(WITH_COMPOSITES, LumfCarpaintFlakesNode, )                                                   \
    X(WITH_COMPOSITES, LumfFlakesBtfNode, )                                                        \
    X(WITH_COMPOSITES, LumfClearCoatFilterNode, )                                                  \
    X(WITH_COMPOSITES, LumfDisplacementFilterNode, )                                               \
    X(WITH_COMPOSITES, LumfTransparencyFilterNode, )                                               \
    X(WITH_COMPOSITES, LumfMaterialNode, )                                                         \
    X(WITH_COMPOSITES, LumfColorSpecNode, )                                                        \
    X(WITH_COMPOSITES, LumfSpectrumArrayNode, )                                                    \
    X(PLAIN, LumfPresetNode, )                                                                     \
    X(NAMED_COLLECTION, LumfPresetCollectionNode, LumfPresetNode)                                  \
    X(COLLECTION_OF, , LumfRepresentationNode)                                                     \
    X(ENUMERATION_OF, , LumfRepresentationNode)                                                    \
    X(COLLECTION_OF, , LumfResourceOperatorNode)                                                   \
    X(ENUMERATION_OF, , LumfResourceOperatorNode)                                                  \
    X(COLLECTION_OF, , LumfDeviceSpecNode)                                                         \
    X(ENUMERATION_OF, , LumfDeviceSpecNode)                                                        \
    X(COLLECTION_OF, , LumfMeasurementGeometryNode)                                                \
    X(ENUMERATION_OF, , LumfMeasurementNode)                                                       \
    X(ENUMERATION_OF, , LumfMeasurementSampleNode)                                                 \
    X(NAMED_COLLECTION, LumfMiravelToolCollectionNode, LumfMiravelToolNode)                        \
    X(ENUMERATION_OF, , LumfMiravelToolNode)                                                       \
    X(WITH_COLLECTION, LumfPreviewImageParametersNode, )                                           \
    X(ENUMERATION_OF_REGULAR, , LumfRegularNode)                                                   \
    X(ABSTRACT, LumfMiravelToolNode, )                                                             \
    X(ABSTRACT, LumfMeasurementSampleNode, )                                                       \
    X(ABSTRACT, LumfDeviceSpecNode, )                                                              \
    X(ABSTRACT, LumfFixedGeometryDeviceSpecNode, )                                                 \
    X(ABSTRACT, LumfEmitterGeometryNode, )                                                         \
    X(ABSTRACT, LumfPickupGeometryNode, )                                                          \
    X(ABSTRACT, LumfMeasurementApertureNode, )                                                     \
    X(ABSTRACT, LumfLampNode, )                                                                    \
    X(ABSTRACT, LumfAbstractSamplerNode, )                                                         \
    X(ABSTRACT, LumfRepresentationNode, )                                                          \
    X(ABSTRACT, LumfRepresentationOperatorNode, )                                                  \
    X(ABSTRACT, LumfRepresentationFilterNode, )                                                    \
    X(ABSTRACT, LumfDiffuseModelNode, )                                                            \
    X(ABSTRACT, LumfSpecularModelNode, )                                                           \
    X(ABSTRACT, LumfCompensationModelNode, )                                                       \
    X(ABSTRACT, LumfSheenModelNode, )                                                              \
    X(ABSTRACT, LumfTransmissionModelNode, )                                                       \
    X(ABSTRACT, LumfResourceNode, )                                                                \
    X(ABSTRACT, LumfColorNode, )                                                                   \
    X(ABSTRACT, LumfResourceOperatorNode, )                                                        \
    X(ABSTRACT, LumfAbstractLookupOperatorNode, )
