#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>

#include "Core/Common/ColorTransform/CompoundDescriptorRules.h"

namespace kelvane {

// --- Lab-Lab -------------------------------------------------------------

ColorSpaceStructLabLab::ColorSpaceStructLabLab() = default;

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
    if (this == &other)
        return;
    compound::copyPlainPart(*this, other);
    mSpectralToValues = other.mSpectralToValues;
    mValuesToSpectral = other.mValuesToSpectral;
    mReference = other.mReference;
    mSecondIlluminant = other.mSecondIlluminant;
}

std::unique_ptr<DescriptionStruct> ColorSpaceStructLabLab::clone() const
{
    return std::make_unique<ColorSpaceStructLabLab>(*this);
}

int ColorSpaceStructLabLab::getNumberOfDataElements() const
{
    return 6;
}

bool ColorSpaceStructLabLab::isEqual(const DescriptionStruct* other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabLab*>(other);
    return o && compound::sameBaseFields(*this, *o) && mReference.isEqual(&o->mReference)
        && mSecondIlluminant.equals(o->mSecondIlluminant);
}

bool ColorSpaceStructLabLab::setType(int code)
{
    if (code < 44 || code > 53)
        return false;
    storeType(code);
    return true;
}

bool ColorSpaceStructLabLab::sharesModelWith(const ColorSpaceStruct& other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabLab*>(&other);
    return o && o->mType >= 44 && o->mType <= 53 && mReference.isEqual(&o->mReference)
        && mSecondIlluminant.equals(o->mSecondIlluminant);
}

int ColorSpaceStructLabLab::getNumberOfIlluminants() const
{
    return 2;
}

ColorSpaceStruct& ColorSpaceStructLabLab::getBaseSpace(ColorSpaceStruct& out, int which) const
{
    if (which == 0) {
        compound::plainCopyOfType(*this, getBaseType(mType), out);
    } else if (which == 1) {
        compound::plainCopyOfType(*this, getSecondBaseType(mType), out);
        out.mIlluminant = mSecondIlluminant;
        out.mUseIlluminant = true;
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
    mLabToSpectral = other.mLabToSpectral;
    mSpectralToLab = other.mSpectralToLab;
    mSpectralToPQR = other.mSpectralToPQR;
    mPQRToSpectral = other.mPQRToSpectral;
    compound::copyPlainPart(*this, other);
    mReference = other.mReference;
    mModelTag = other.mModelTag;
}

std::unique_ptr<DescriptionStruct> ColorSpaceStructLabPQR::clone() const
{
    return std::make_unique<ColorSpaceStructLabPQR>(*this);
}

int ColorSpaceStructLabPQR::getNumberOfDataElements() const
{
    return 3 + mSpectralToPQR.numberOfColumns();
}

bool ColorSpaceStructLabPQR::isEqual(const DescriptionStruct* other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabPQR*>(other);
    return o && compound::sameBaseFields(*this, *o) && mReference.isEqual(&o->mReference)
        && mModelTag == o->mModelTag;
}

bool ColorSpaceStructLabPQR::setType(int code)
{
    if (code < 35 || code > 43)
        return false;
    storeType(code);
    return true;
}

bool ColorSpaceStructLabPQR::sharesModelWith(const ColorSpaceStruct& other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructLabPQR*>(&other);
    return o && o->mType >= 35 && o->mType <= 43 && mReference.isEqual(&o->mReference);
}

ColorSpaceStruct& ColorSpaceStructLabPQR::getBaseSpace(ColorSpaceStruct& out, int) const
{
    return compound::plainCopyOfType(*this, getBaseType(mType), out);
}

ColorSpaceStruct& ColorSpaceStructLabPQR::getSpectralSpace(ColorSpaceStruct& out) const
{
    return compound::plainCopyOfType(*this, 2, out);
}

} // namespace kelvane
