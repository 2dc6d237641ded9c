/*
 * Gives the node classes that describe a measurement their type keys: samples, device
 * specifications, light and view geometry, apertures and the parts of a device. The file holds
 * definitions alone, with no control flow and no order between the lines.
 */
#include <lumf/node/MeasurementNodes.h>

#include "TypeKeys.h"

namespace lumf {

// Each text is the class name without "Lumf" and "Node", and none occurs twice.
// LumfMeasurementSampleNode and LumfDeviceSpecNode go through the element macro, the others
// through the node macro, so a new line has to pick the matching one of the two.
LUMF_DEFINE_NODE_TYPE_KEY(LumfMeasurementNode, "Measurement")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMeasurementGeometryNode, "MeasurementGeometry")
LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfMeasurementSampleNode, "MeasurementSample")
LUMF_DEFINE_NODE_TYPE_KEY(LumfReflectanceSampleNode, "ReflectanceSample")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTransmittanceSampleNode, "TransmittanceSample")
LUMF_DEFINE_NODE_TYPE_KEY(LumfAuxiliaryDataNode, "AuxiliaryData")

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfDeviceSpecNode, "DeviceSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfHelixDeviceSpecNode, "HelixDeviceSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSingleAngleDeviceSpecNode, "SingleAngleDeviceSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMultiAngleDeviceSpecNode, "MultiAngleDeviceSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSphereGeometryDeviceSpecNode, "SphereGeometryDeviceSpec")

LUMF_DEFINE_NODE_TYPE_KEY(LumfDirectionalLightNode, "DirectionalLight")
LUMF_DEFINE_NODE_TYPE_KEY(LumfAnnularLightNode, "AnnularLight")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSphereGeometryNode, "SphereGeometry")
LUMF_DEFINE_NODE_TYPE_KEY(LumfOrthographicViewNode, "OrthographicView")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDiscApertureNode, "DiscAperture")
LUMF_DEFINE_NODE_TYPE_KEY(LumfRectangularApertureNode, "RectangularAperture")

LUMF_DEFINE_NODE_TYPE_KEY(LumfCameraNode, "Camera")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResponseCurveNode, "ResponseCurve")
LUMF_DEFINE_NODE_TYPE_KEY(LumfLEDNode, "LED")
LUMF_DEFINE_NODE_TYPE_KEY(LumfLinearLightNode, "LinearLight")
LUMF_DEFINE_NODE_TYPE_KEY(LumfProjectorNode, "Projector")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPerspectiveProjectionNode, "PerspectiveProjection")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTurnTableNode, "TurnTable")
LUMF_DEFINE_NODE_TYPE_KEY(LumfRoiNode, "Roi")

} // namespace lumf
