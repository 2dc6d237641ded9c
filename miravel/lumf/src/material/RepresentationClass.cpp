/*
 * Explicitly instantiates the SmartEnum template for RepresentationClassBase, emitting its members
 * here.
 */
#include <lumf/RepresentationClass.h>

template class ov::SmartEnum<RepresentationClassBase>;
