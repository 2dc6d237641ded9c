#pragma once

#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

/// What a data collection says about the meaning of its values. The only
/// direct implementation is `ColorSpaceStruct`; code that needs its colour
/// fields converts with `dynamic_cast` and treats a failed cast as a
/// collection without colour description.
///
/// Ownership: whoever keeps a description keeps its own `clone`.
/// Thread safety: none; a description belongs to the thread of its holder.
class KELVANE_EXPORT DescriptionStruct {
public:
    /// A new copy of the same class, owned by the caller.
    virtual std::unique_ptr<DescriptionStruct> clone() const = 0;
    /// The number of values one item of the described data holds.
    virtual int getNumberOfDataElements() const = 0;
    /// False for null; otherwise whether both describe the same data.
    virtual bool isEqual(const DescriptionStruct* other) const = 0;
    /// The lower and upper bound of element `dim`.
    virtual double getMin(int dim) const = 0;
    virtual double getMax(int dim) const = 0;
    virtual ~DescriptionStruct();

protected:
    DescriptionStruct() = default;
    DescriptionStruct(const DescriptionStruct&) = default;
    DescriptionStruct& operator=(const DescriptionStruct&) = default;
};

} // namespace kelvane
