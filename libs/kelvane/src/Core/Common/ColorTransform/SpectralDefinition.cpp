#include <kelvane/Core/Common/ColorTransform/SpectralDefinition.h>

#include <algorithm>

namespace kelvane {

bool SpectralDefinition::equals(const SpectralDefinition& other) const
{
    if (mObserver != other.mObserver || mObserverAge != other.mObserverAge
        || mObserverFieldSize != other.mObserverFieldSize || mKind != other.mKind
        || mTemperature != other.mTemperature || mStart != other.mStart || mEnd != other.mEnd
        || mStep != other.mStep || mCount != other.mCount)
        return false;
    if (mValues.empty() || other.mValues.empty())
        return true;
    return std::equal(mValues.begin(), mValues.end(), other.mValues.begin(), other.mValues.end());
}

} // namespace kelvane
