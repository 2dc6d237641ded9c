/*
 * Explicitly instantiates the smart enumeration template for resource operator types in this unit.
 */
#include <lumf/ResourceOperatorType.h>

template class ov::SmartEnum<ResourceOperatorTypeBase>;
