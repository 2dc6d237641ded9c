#pragma once

#include <lumf/node/LumfRegularNode.h>

// Measurements, device specifications, geometries, apertures, cameras, lamps and the
// other parts of a measuring device. Like every node class they add no data:
// see LumfBaseNode for ownership and threads.

namespace lumf {

// --- measurements -------------------------------------------------------------------------

/// Key "com.orvane.Measurement".
class LumfMeasurementNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.MeasurementGeometry".
class LumfMeasurementGeometryNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the samples; element key "com.orvane.MeasurementSample" only.
class LumfMeasurementSampleNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
};

/// Key "com.orvane.ReflectanceSample".
class LumfReflectanceSampleNode final : public LumfMeasurementSampleNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.TransmittanceSample".
class LumfTransmittanceSampleNode final : public LumfMeasurementSampleNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.AuxiliaryData".
class LumfAuxiliaryDataNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

// --- device specifications ----------------------------------------------------------------

/// Base of the device specifications; element key "com.orvane.DeviceSpec" only.
class LumfDeviceSpecNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
};

/// Key "com.orvane.HelixDeviceSpec".
class LumfHelixDeviceSpecNode final : public LumfDeviceSpecNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the device specifications with a fixed geometry; no key.
class LumfFixedGeometryDeviceSpecNode : public LumfDeviceSpecNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.SingleAngleDeviceSpec".
class LumfSingleAngleDeviceSpecNode final : public LumfFixedGeometryDeviceSpecNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.MultiAngleDeviceSpec".
class LumfMultiAngleDeviceSpecNode final : public LumfFixedGeometryDeviceSpecNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SphereGeometryDeviceSpec".
class LumfSphereGeometryDeviceSpecNode final : public LumfFixedGeometryDeviceSpecNode {
    LUMF_NODE_TYPE_KEY()
};

// --- geometries and apertures -------------------------------------------------------------

/// Base of the emitter geometries; no key.
class LumfEmitterGeometryNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.DirectionalLight".
class LumfDirectionalLightNode final : public LumfEmitterGeometryNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.AnnularLight".
class LumfAnnularLightNode final : public LumfEmitterGeometryNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SphereGeometry".
class LumfSphereGeometryNode final : public LumfEmitterGeometryNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the pickup geometries; no key.
class LumfPickupGeometryNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.OrthographicView".
class LumfOrthographicViewNode final : public LumfPickupGeometryNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the apertures; no key.
class LumfMeasurementApertureNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.DiscAperture".
class LumfDiscApertureNode final : public LumfMeasurementApertureNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.RectangularAperture".
class LumfRectangularApertureNode final : public LumfMeasurementApertureNode {
    LUMF_NODE_TYPE_KEY()
};

// --- cameras, lamps, projectors and related nodes -----------------------------------------

/// Key "com.orvane.Camera".
class LumfCameraNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ResponseCurve".
class LumfResponseCurveNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the lamps; no key.
class LumfLampNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.LED".
class LumfLEDNode final : public LumfLampNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.LinearLight".
class LumfLinearLightNode final : public LumfLampNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Projector".
class LumfProjectorNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.PerspectiveProjection".
class LumfPerspectiveProjectionNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.TurnTable".
class LumfTurnTableNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Roi".
class LumfRoiNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
