#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>

#include "ChainSteps.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ReducedSpectrumSpaces.h>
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

/// The space of a compound descriptor's second colour triple (type 0 for
/// none). Only a Lab-Lab colour has one: the values after a Lab-PQR triple
/// are residual coordinates, which its model reads unconverted (and which
/// may be fewer than three).
ColorSpaceStruct& secondTriple(const ColorSpaceStruct& compound, ColorSpaceStruct& out)
{
    if (dynamic_cast<const ColorSpaceStructLabLab*>(&compound))
        return compound.getBaseSpace(out, 1);
    out.mType = 0;
    return out;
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
    mDestinationCount = d.getNumberOfDataElements();
    mSameSpace = s.isSameDescription(d);
    const int status = validate();
    if (status != 0) {
        detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
        return status;
    }
    buildRangeMaps();
    mSteps.clear();
    mModes.clear();
    mCopyCounts.clear();
    mInOffsets.clear();
    mOutOffsets.clear();
    mPostStep = 0;
    mAdaptation.reset();
    if (!mSameSpace && (isCompound(s.mType) || isCompound(d.mType))) {
        mPostStep = -1;
        if (chooseCompoundSteps() != 0) {
            mSteps.clear();
            detail::reportCheck("status == QVL_SUCCESS", __FILE__, __LINE__);
            return cannotJoin;
        }
    } else if (!mSameSpace) {
        mNotConvertible = chooseSteps() != 0 || mNotConvertible;
    }
    if (mAdaptationMethod >= 1 && mAdaptationMethod <= 5) {
        mAdaptation = std::make_unique<AdaptationMatrix>();
        buildAdaptationMatrix(*mAdaptation, mAdaptationMethod, s.mWhitePoint, d.mWhitePoint);
    }
    mBuilt = true;
    return 0;
}

void ColorTranslationChain::addStep(
    std::unique_ptr<cColorSpace> step, int mode, int copyCount, int inOffset, int outOffset)
{
    mSteps.push_back(std::move(step));
    mModes.push_back(mode);
    mCopyCounts.push_back(copyCount);
    mInOffsets.push_back(inOffset);
    mOutOffsets.push_back(outOffset);
}

std::unique_ptr<cColorSpace> ColorTranslationChain::compoundConversion(
    const ColorSpaceStruct& descriptor) const
{
    if (const auto* pqr = dynamic_cast<const ColorSpaceStructLabPQR*>(&descriptor))
        return std::make_unique<cColorSpaceLabPQR>(*pqr);
    return std::make_unique<cColorSpaceLabLab>(
        static_cast<const ColorSpaceStructLabLab&>(descriptor));
}

int ColorTranslationChain::chooseCompoundSteps()
{
    const ColorSpaceStruct& s = *mSource;
    const ColorSpaceStruct& d = *mDestination;
    const int sourceCount = s.getNumberOfDataElements();
    const int destinationCount = d.getNumberOfDataElements();
    ColorSpaceStruct sourceSpectral;
    s.getSpectralSpace(sourceSpectral);
    const size_t bufferSize = static_cast<size_t>(std::max({ 3, sourceCount, destinationCount,
        s.getNumberOfBands(), sourceSpectral.getNumberOfBands(), d.getNumberOfBands() }));
    mBuffers[0].assign(bufferSize, 0.0);
    mBuffers[1].assign(bufferSize, 0.0);

    if (isCompound(s.mType)) {
        // The base-space triples become connection XYZ first.
        ColorSpaceStruct base;
        s.getBaseSpace(base, 0);
        std::unique_ptr<cColorSpace> first = chainsteps::makeStep(base);
        if (!first)
            return cannotJoin;
        addStep(std::move(first), 1, sourceCount);
        ColorSpaceStruct second;
        secondTriple(s, second);
        if (second.mType != 0) {
            std::unique_ptr<cColorSpace> step = chainsteps::makeStep(second);
            if (!step)
                return cannotJoin;
            addStep(std::move(step), 1, sourceCount, 3, 3);
        }
        if (!(s.hasSameWhite(d) && s.sharesModelWith(d))) {
            addStep(compoundConversion(s), 3);
            if (d.mType != spectralType)
                addStep(std::make_unique<cColorSpaceSpectral>(sourceSpectral, d), 1,
                    sourceSpectral.getNumberOfBands());
        }
    } else if (s.mType != spectralType && s.mType != uvOnOffType) {
        return cannotJoin;
    }

    if (isCompound(d.mType)) {
        if (s.mType == spectralType || s.mType == uvOnOffType) {
            int copyCount = s.getNumberOfBands();
            if (s.mType == uvOnOffType) {
                addStep(std::make_unique<cColorSpaceUVOnOff>(
                            static_cast<const ColorSpaceStructUVOnOff&>(s)),
                    4, copyCount);
                copyCount = 0;
            }
            if (s.spectStart != d.spectStart || s.spectEnd != d.spectEnd
                || s.spectStep != d.spectStep) {
                addStep(std::make_unique<cColorSpaceSpectral>(s, d), 4, copyCount);
                copyCount = 0;
            }
            addStep(compoundConversion(d), 4, copyCount);
        } else if (!s.sharesModelWith(d)) {
            return cannotJoin;
        }
        ColorSpaceStruct base;
        d.getBaseSpace(base, 0);
        std::unique_ptr<cColorSpace> first = chainsteps::makeStep(base);
        if (!first)
            return cannotJoin;
        addStep(std::move(first), 2, destinationCount);
        ColorSpaceStruct second;
        secondTriple(d, second);
        if (second.mType != 0) {
            std::unique_ptr<cColorSpace> step = chainsteps::makeStep(second);
            if (!step)
                return cannotJoin;
            addStep(std::move(step), 2, destinationCount, 3, base.getNumberOfDataElements());
        }
    } else if (d.mType != spectralType) {
        std::unique_ptr<cColorSpace> step = chainsteps::makeStep(d);
        if (!step)
            return cannotJoin;
        addStep(std::move(step), 2, destinationCount);
    }
    return 0;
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
            // The last step writes the caller's vector: never past its end.
            const int copyCount
                = k + 1 == count ? std::min(mCopyCounts[k], mDestinationCount) : mCopyCounts[k];
            if (copyCount > 0)
                std::copy(cur, cur + copyCount, stepOut);
            runStep(*mSteps[k], mModes[k], cur + mInOffsets[k], stepOut + mOutOffsets[k]);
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
