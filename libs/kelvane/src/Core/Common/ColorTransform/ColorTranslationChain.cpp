#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>

#include "ChainSteps.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include <algorithm>
#include <cstring>

namespace kelvane {

namespace {

constexpr int spectralType = 2;
constexpr int densityType = 1;
constexpr int uvOnOffType = 54;
constexpr int componentsType = 93;

bool isIsoDensity(int type)
{
    return type >= 94 && type <= 101;
}

bool isNChannel(int type)
{
    return type >= 57 && type <= 92;
}

bool isCompound(int type)
{
    return type >= 35 && type <= 53;
}

/// The chain reads subclass fields for these codes, so the code alone is not
/// enough: the descriptor must be of the class that carries them. No class of
/// this library carries a principal-component space.
bool carriesItsFields(const ColorSpaceStruct& d)
{
    if (d.mType >= 35 && d.mType <= 43)
        return dynamic_cast<const ColorSpaceStructLabPQR*>(&d) != nullptr;
    if (d.mType >= 44 && d.mType <= 53)
        return dynamic_cast<const ColorSpaceStructLabLab*>(&d) != nullptr;
    if (d.mType == uvOnOffType)
        return dynamic_cast<const ColorSpaceStructUVOnOff*>(&d) != nullptr;
    return d.mType != componentsType;
}

std::unique_ptr<ColorSpaceStruct> refreshedClone(const ColorSpaceStruct& descriptor)
{
    std::unique_ptr<DescriptionStruct> copy = descriptor.clone();
    std::unique_ptr<ColorSpaceStruct> clone(static_cast<ColorSpaceStruct*>(copy.release()));
    clone->mIlluminant.mObserver = clone->mObserver;
    clone->mIlluminant.mObserverAge = clone->mObserverAge;
    clone->mIlluminant.mObserverFieldSize = clone->mObserverFieldSize;
    clone->mIlluminant.computeWhite();
    return clone;
}

void runStep(const cColorSpace& step, int mode, const double* in, double* out)
{
    switch (mode) {
    case 0:
        step.convert(in, out);
        break;
    case 1:
        step.toXYZ(in, out);
        break;
    case 2:
        step.fromXYZ(in, out);
        break;
    case 3:
        step.toSpectrum(in, out);
        break;
    case 4:
        step.fromSpectrum(in, out);
        break;
    case 5:
        step.toComponents(in, out);
        break;
    case 6:
        step.fromComponents(in, out);
        break;
    default:
        break;
    }
}

} // namespace

ColorTranslationChain::ColorTranslationChain() = default;
ColorTranslationChain::~ColorTranslationChain() = default;

int ColorTranslationChain::setSource(const ColorSpaceStruct& descriptor)
{
    mSource = refreshedClone(descriptor);
    if (mDestination && mDestination->mType != 0)
        return build();
    return 0;
}

int ColorTranslationChain::setDestination(const ColorSpaceStruct& descriptor)
{
    mDestination = refreshedClone(descriptor);
    if (mSource && mSource->mType != 0)
        return build();
    return 0;
}

int ColorTranslationChain::validate() const
{
    const ColorSpaceStruct& s = *mSource;
    const ColorSpaceStruct& d = *mDestination;
    if (!carriesItsFields(s) || !carriesItsFields(d))
        return cannotJoin;
    if (s.mType != spectralType && s.mType != uvOnOffType
        && (s.mObserver != d.mObserver || s.mObserverAge != d.mObserverAge
            || s.mObserverFieldSize != d.mObserverFieldSize))
        return cannotJoin;
    if (d.mType == spectralType && s.mType != spectralType && s.mType != uvOnOffType
        && !isCompound(s.mType))
        return cannotJoin;
    if ((s.mType == densityType || isIsoDensity(s.mType)) && !mSameSpace)
        return cannotJoin;
    if (d.mType == densityType && s.mType != densityType && s.mType != spectralType)
        return cannotJoin;
    if (isIsoDensity(d.mType) && s.mType != spectralType)
        return cannotJoin;
    // Compound spaces are reached only through their reduced-spectrum
    // models, which this chain does not build.
    if (isCompound(s.mType) || isCompound(d.mType))
        return cannotJoin;
    return 0;
}

int ColorTranslationChain::build()
{
    mBuilt = false;
    if (!mSource || !mDestination)
        return cannotJoin;
    ColorSpaceStruct& s = *mSource;
    ColorSpaceStruct& d = *mDestination;
    mSourceWork.assign(static_cast<size_t>(std::max(s.getNumberOfDataElements(), 0)), 0.0);
    for (ColorSpaceStruct* side : { &s, &d }) {
        if (side->mUseIlluminant)
            std::memcpy(side->mWhitePoint, side->mIlluminant.mWhitePoint, sizeof side->mWhitePoint);
    }
    mNotConvertible = isNChannel(s.mType);
    mSameSpace = s.isSameDescription(d);
    const int status = validate();
    if (status != 0) {
        detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
        return status;
    }
    buildRangeMaps();
    mSteps.clear();
    mModes.clear();
    mPostStep = 0;
    mAdaptation.reset();
    if (!mSameSpace)
        mNotConvertible = chooseSteps() != 0 || mNotConvertible;
    if (mAdaptationMethod >= 1 && mAdaptationMethod <= 5) {
        mAdaptation = std::make_unique<AdaptationMatrix>();
        buildAdaptationMatrix(*mAdaptation, mAdaptationMethod, s.mWhitePoint, d.mWhitePoint);
    }
    mBuilt = true;
    return 0;
}

void ColorTranslationChain::addStep(std::unique_ptr<cColorSpace> step, int mode)
{
    mSteps.push_back(std::move(step));
    mModes.push_back(mode);
}

int ColorTranslationChain::chooseSteps()
{
    const ColorSpaceStruct& s = *mSource;
    const ColorSpaceStruct& d = *mDestination;
    const size_t bufferSize = static_cast<size_t>(std::max({ 3, s.getNumberOfDataElements(),
        d.getNumberOfDataElements(), s.getNumberOfBands(), d.getNumberOfBands() }));
    mBuffers[0].assign(bufferSize, 0.0);
    mBuffers[1].assign(bufferSize, 0.0);

    if (s.mType == spectralType && d.mType == densityType) {
        addStep(std::make_unique<cColorSpaceDensity>(d, s), 0);
    } else if (s.mType == spectralType && isIsoDensity(d.mType)) {
        addStep(std::make_unique<cColorspaceDensityISO>(d, s), 0);
    } else if (s.mType == spectralType && d.mType == spectralType) {
        addStep(std::make_unique<cColorSpaceSpectral>(s, d), 3);
    } else if (s.mType == uvOnOffType && d.mType == spectralType) {
        addStep(
            std::make_unique<cColorSpaceUVOnOff>(static_cast<const ColorSpaceStructUVOnOff&>(s)),
            3);
        addStep(std::make_unique<cColorSpaceSpectral>(s, d), 4);
    } else if (auto direct
        = s.hasSameWhite(d) ? chainsteps::makeDirectConverter(s.mType, d.mType) : nullptr) {
        addStep(std::move(direct), 0);
    } else {
        std::unique_ptr<cColorSpace> first;
        if (s.mType == spectralType)
            first = std::make_unique<cColorSpaceSpectral>(s, d);
        else if (s.mType == uvOnOffType)
            first = std::make_unique<cColorSpaceUVOnOff>(
                static_cast<const ColorSpaceStructUVOnOff&>(s));
        else
            first = chainsteps::makeStep(s);
        std::unique_ptr<cColorSpace> second = chainsteps::makeStep(d);
        // Without a step on either side a colour would pass unconverted:
        // every apply then reports the failure instead.
        if (!first || !second)
            return notConvertible;
        addStep(std::move(first), 1);
        addStep(std::move(second), 2);
    }
    if (mSteps.size() == 1 || (s.mType == uvOnOffType && d.mType == spectralType))
        mPostStep = -1;
    return 0;
}

void ColorTranslationChain::buildRangeMaps()
{
    const ColorSpaceStruct& s = *mSource;
    const ColorSpaceStruct& d = *mDestination;
    mSourceScale.clear();
    mSourceOffset.clear();
    mDestinationScale.clear();
    mDestinationOffset.clear();
    if (!s.hasDefaultRanges()) {
        for (int i = 0; i < s.getNumberOfDataElements(); ++i) {
            const double scale
                = (getDefaultMax(s, i) - getDefaultMin(s, i)) / (s.getMax(i) - s.getMin(i));
            mSourceScale.push_back(scale);
            mSourceOffset.push_back(getDefaultMin(s, i) - s.getMin(i) * scale);
        }
    }
    if (!d.hasDefaultRanges()) {
        for (int i = 0; i < d.getNumberOfDataElements(); ++i) {
            const double scale
                = (d.getMax(i) - d.getMin(i)) / (getDefaultMax(d, i) - getDefaultMin(d, i));
            mDestinationScale.push_back(scale);
            mDestinationOffset.push_back(d.getMin(i) - getDefaultMin(d, i) * scale);
        }
    }
}

void ColorTranslationChain::postProcess(double* xyz) const
{
    if (mClipNegativeXYZ && mSource->mType == 3) {
        for (int i = 0; i < 3; ++i)
            xyz[i] = std::max(xyz[i], 0.0);
    }
    if (mAdaptation) {
        const double* m = mAdaptation->mMatrix;
        const double x = xyz[0];
        const double y = xyz[1];
        const double z = xyz[2];
        xyz[0] = m[0] * x + m[1] * y + m[2] * z;
        xyz[1] = m[3] * x + m[4] * y + m[5] * z;
        xyz[2] = m[6] * x + m[7] * y + m[8] * z;
    }
}

int ColorTranslationChain::apply(const double* in, double* out)
{
    if (!mBuilt)
        return cannotJoin;
    if (mNotConvertible)
        return notConvertible;
    const double* cur = in;
    if (!mSourceScale.empty()) {
        for (size_t i = 0; i < mSourceScale.size(); ++i)
            mSourceWork[i] = mSourceOffset[i] + mSourceScale[i] * cur[i];
        cur = mSourceWork.data();
    }
    if (mSameSpace) {
        std::copy(cur, cur + mSourceWork.size(), out);
    } else {
        const size_t count = mSteps.size();
        for (size_t k = 0; k < count; ++k) {
            double* stepOut = k + 1 == count ? out : mBuffers[k % 2].data();
            runStep(*mSteps[k], mModes[k], cur, stepOut);
            if (static_cast<int>(k) == mPostStep)
                postProcess(stepOut);
            cur = stepOut;
        }
    }
    for (size_t i = 0; i < mDestinationScale.size(); ++i)
        out[i] = out[i] * mDestinationScale[i] + mDestinationOffset[i];
    return 0;
}

int ColorTranslationChain::applyCollection(const cDataCollection& in, cDataCollection& out)
{
    const auto* inDescriptor = dynamic_cast<const ColorSpaceStruct*>(in.getDescription());
    const auto* outDescriptor = dynamic_cast<const ColorSpaceStruct*>(out.getDescription());
    if (!inDescriptor && (!mSource || mSource->mType == 0))
        return notConvertible;
    if (!outDescriptor && (!mDestination || mDestination->mType == 0))
        return notConvertible;
    if (inDescriptor && (!mSource || !mSource->isEqual(inDescriptor)))
        setSource(*inDescriptor);
    if (outDescriptor && (!mDestination || !mDestination->isEqual(outDescriptor)))
        setDestination(*outDescriptor);
    const ColorSpaceStruct& destination = outDescriptor ? *outDescriptor : *mDestination;
    out.resize(in.getNumItems(), destination.getNumberOfDataElements());
    for (int i = 0; i < in.getNumItems(); ++i) {
        const int status = apply(in.getItem(i), out.getItem(i));
        if (status != 0) {
            detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
            return status;
        }
    }
    return 0;
}

} // namespace kelvane
