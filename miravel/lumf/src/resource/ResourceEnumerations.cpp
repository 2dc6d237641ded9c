/*
 * Explicitly instantiates the ov::SmartEnum template for image origins, parameter types and
 * resource locations.
 */
#include <lumf/ImageOrigin.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/ResourceLocation.h>

template class ov::SmartEnum<EImageOriginBase>;
template class ov::SmartEnum<RepresentationParameterTypeBase>;
template class ov::SmartEnum<ResourceLocationBase>;
