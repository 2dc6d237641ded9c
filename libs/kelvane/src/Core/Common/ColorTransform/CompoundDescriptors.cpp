/*
 * Implements two descriptors that carry more than one plain colour space: one pairs Lab values
 * under two illuminants, the other joins Lab with residual values. In both, the copy constructor
 * and the assignment go through copyFrom(), and clone() goes through the copy constructor, so a
 * new field has to be added to copyFrom() to be copied at all. setType() admits one range of type
 * codes for each class, and getBaseSpace() and getSpectralSpace() derive plain descriptors from
 * the stored state into an object the caller supplies.
 */
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>

#include "Core/Common/ColorTransform/CompoundDescriptorRules.h"

namespace kelvane {

// --- Lab-Lab -------------------------------------------------------------

ColorSpaceStructLabLab::ColorSpaceStructLabLab() = default;

// The base part is default-constructed, not copied; copyFrom() then brings it over together with
// the fields of this class.
ColorSpaceStructLabLab::ColorSpaceStructLabLab(const ColorSpaceStructLabLab& other)
    : ColorSpaceStruct()
{
    copyFrom(other);
}

ColorSpaceStructLabLab& ColorSpaceStructLabLab::operator=(const ColorSpaceStructLabLab& other)
{
    copyFrom(other);
    return *this;
}

ColorSpaceStructLabLab::~ColorSpaceStructLabLab() = default;

void ColorSpaceStructLabLab::copyFrom(const ColorSpaceStructLabLab& other)
{
    // Self-assignment ends here, so that no field is copied onto itself.
    if (this == &other)
        return;
    compound::copyPlainPart(*this, other);
    m_spectralToValues = other.m_spectralToValues;
    m_valuesToSpectral = other.m_valuesToSpectral;
    m_reference = other.m_reference;
    m_secondIlluminant = other.m_secondIlluminant;
}

std::unique_ptr<DescriptionStruct> ColorSpaceStructLabLab::clone() const
{
    return std::make_unique<ColorSpaceStructLabLab>(*this);
}

// Two Lab triples, one for each illuminant.
int ColorSpaceStructLabLab::getNumberOfDataElements() const
{
    return 6;
}

bool ColorSpaceStructLabLab::isEqual(const DescriptionStruct* other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabLab*>(other);
    return o && compound::sameBaseFields(*this, *o) && m_reference.isEqual(&o->m_reference)
        && m_secondIlluminant.equals(o->m_secondIlluminant);
}

// Codes 44 to 53 are accepted, both ends included. A refused code returns before storeType(), so
// the earlier type stays in force.
bool ColorSpaceStructLabLab::setType(int code)
{
    if (code < 44 || code > 53)
        return false;
    storeType(code);
    return true;
}

// Looser than isEqual(): the base fields are not compared, so types 44 and 53 can share a model as
// long as the reference and the second illuminant agree.
bool ColorSpaceStructLabLab::sharesModelWith(const ColorSpaceStruct& other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabLab*>(&other);
    return o && o->m_type >= 44 && o->m_type <= 53 && m_reference.isEqual(&o->m_reference)
        && m_secondIlluminant.equals(o->m_secondIlluminant);
}

int ColorSpaceStructLabLab::getNumberOfIlluminants() const
{
    return 2;
}

// Space 0 takes the illuminant that comes with the plain copy. Space 1 must have it replaced by
// the second one, after the copy, which would otherwise overwrite it. Any other index resets the
// result to a default descriptor, so nothing of its earlier content survives.
ColorSpaceStruct& ColorSpaceStructLabLab::getBaseSpace(ColorSpaceStruct& out, int which) const
{
    if (which == 0) {
        compound::plainCopyOfType(*this, getBaseType(m_type), out);
    } else if (which == 1) {
        compound::plainCopyOfType(*this, getSecondBaseType(m_type), out);
        out.m_illuminant = m_secondIlluminant;
        out.m_useIlluminant = true;
    } else {
        out.copyFrom(ColorSpaceStruct());
    }
    return out;
}

ColorSpaceStruct& ColorSpaceStructLabLab::getSpectralSpace(ColorSpaceStruct& out) const
{
    return compound::plainCopyOfType(*this, 2, out);
}

// --- Lab-PQR -------------------------------------------------------------

ColorSpaceStructLabPQR::ColorSpaceStructLabPQR() = default;

ColorSpaceStructLabPQR::ColorSpaceStructLabPQR(const ColorSpaceStructLabPQR& other)
    : ColorSpaceStruct()
{
    copyFrom(other);
}

ColorSpaceStructLabPQR& ColorSpaceStructLabPQR::operator=(const ColorSpaceStructLabPQR& other)
{
    copyFrom(other);
    return *this;
}

ColorSpaceStructLabPQR::~ColorSpaceStructLabPQR() = default;

void ColorSpaceStructLabPQR::copyFrom(const ColorSpaceStructLabPQR& other)
{
    if (this == &other)
        return;
    // The matrices first: the element count of the range arrays follows
    // from the residual count.
    m_labToSpectral = other.m_labToSpectral;
    m_spectralToLab = other.m_spectralToLab;
    m_spectralToPQR = other.m_spectralToPQR;
    m_pqrToSpectral = other.m_pqrToSpectral;
    compound::copyPlainPart(*this, other);
    m_reference = other.m_reference;
    m_modelTag = other.m_modelTag;
}

std::unique_ptr<DescriptionStruct> ColorSpaceStructLabPQR::clone() const
{
    return std::make_unique<ColorSpaceStructLabPQR>(*this);
}

// The residual count is read from the matrix, not stored: three columns give 3 + 3 = 6 elements,
// and an empty matrix would leave the Lab triple alone.
int ColorSpaceStructLabPQR::getNumberOfDataElements() const
{
    return 3 + m_spectralToPQR.numberOfColumns();
}

bool ColorSpaceStructLabPQR::isEqual(const DescriptionStruct* other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabPQR*>(other);
    return o && compound::sameBaseFields(*this, *o) && m_reference.isEqual(&o->m_reference)
        && m_modelTag == o->m_modelTag;
}

// Codes 35 to 43 belong to this class, directly below the Lab-Lab range; a refused code changes
// nothing.
bool ColorSpaceStructLabPQR::setType(int code)
{
    if (code < 35 || code > 43)
        return false;
    storeType(code);
    return true;
}

// Neither the base fields nor the model tag are consulted, unlike in isEqual().
bool ColorSpaceStructLabPQR::sharesModelWith(const ColorSpaceStruct& other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabPQR*>(&other);
    return o && o->m_type >= 35 && o->m_type <= 43 && m_reference.isEqual(&o->m_reference);
}

ColorSpaceStruct& ColorSpaceStructLabPQR::getBaseSpace(ColorSpaceStruct& out, int) const
{
    return compound::plainCopyOfType(*this, getBaseType(m_type), out);
}

ColorSpaceStruct& ColorSpaceStructLabPQR::getSpectralSpace(ColorSpaceStruct& out) const
{
    return compound::plainCopyOfType(*this, 2, out);
}

} // namespace kelvane
