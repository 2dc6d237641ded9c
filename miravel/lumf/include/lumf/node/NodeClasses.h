#pragma once

// Every node class of the material file. Prefer the group header a source
// needs; this one is for code that spans them all (the registry, its tests).

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfRegularNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/SamplerNodes.h>
