/*
 * Implements the size and spectral queries of the operator classes. Arithmetic operators answer by
 * asking their operands and combining the results, while lookup operators ask the resources that
 * their locations resolve to. Sizes combine by componentwise maximum and spectral properties by
 * logical and. A lookup operator whose resources give no size falls back to the size stored in the
 * representation info. The size queries write their outputs only on success, which lets one query
 * be tried after another on the same variables.
 */
#include <lumf/node/ResourceOperatorNodes.h>

#include "OperatorLabels.h"
#include "ResourceLocationsDetail.h"
#include "TypeKeys.h"

#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfResourceOperatorNode, "ResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfArithmeticResourceOperatorNode, "ArithmeticResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceLookupOperatorNode, "ResourceLookupOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfChunkLookupOperatorNode, "ChunkLookupOperator")

namespace {

/// Calls `visit` with every resource that a location of `op` resolves to.
template <class Visit> void forEachLocatedResource(const LumfBaseNode& op, Visit&& visit)
{
    for (const std::string& location : detail::readLocationList(op)) {
        if (LumfResourceNode* resource = detail::resolveResourceLocation(op, location))
            visit(*resource);
    }
}

/// The componentwise maximum of the sizes that `read` finds for the located
/// resources; false, with the sizes untouched, when no resource has one.
template <class T>
bool largestLocatedSize(
    const LumfBaseNode& op, bool (*read)(const LumfResourceNode&, T&, T&), T& width, T& height)
{
    // Marks whether `width` and `height` already hold a size of ours. Resources of 512x256 and
    // 256x1024 give 512x1024, a size that neither of them has.
    bool found = false;
    forEachLocatedResource(op, [&](const LumfResourceNode& resource) {
        T resourceWidth {};
        T resourceHeight {};
        if (!read(resource, resourceWidth, resourceHeight))
            return;
        // The first size replaces the caller's values instead of being compared with them, so
        // whatever they held before cannot enter the maximum.
        width = found ? std::max(width, resourceWidth) : resourceWidth;
        height = found ? std::max(height, resourceHeight) : resourceHeight;
        found = true;
    });
    return found;
}

/// The representation info's size datasets, -1 for one that cannot be read.
template <class T>
bool readRepresentationInfoSize(
    const LumfBaseNode& op, const char* widthName, const char* heightName, T& width, T& height)
{
    const LumfRepresentationNode* top = resolveLinkedRepresentation(op);
    const LumfRepresentationInfoNode* info = top ? getRepresentationInfo(*top) : nullptr;
    if (!info)
        return false;
    // Millimetre sizes are read as float and widened, pixel sizes as 32-bit integers. A failed
    // read becomes -1 and is refused below together with stored negative values.
    const auto read = [info](const char* name) {
        if constexpr (std::is_same_v<T, double>) {
            float value = 0;
            return info->readFloatData(name, &value, 1) ? static_cast<double>(value) : -1.0;
        } else {
            std::int32_t value = 0;
            return info->readIntData(name, &value, 1) ? value : -1;
        }
    };
    const T readWidth = read(widthName);
    const T readHeight = read(heightName);
    // A NaN is no size either.
    if (!(readWidth >= 0) || !(readHeight >= 0))
        return false;
    // Assigned only after both values have passed, so a valid width with a bad height leaves the
    // caller's variables alone.
    width = readWidth;
    height = readHeight;
    return true;
}

/// The arithmetic size rule: every operand must answer, the result is their
/// componentwise maximum, and no operands give (0, 0).
template <class T, class Query>
bool maximumOverOperands(const LumfBaseNode& op, T& width, T& height, Query query)
{
    // Collected in locals, so a failure at a later operand leaves the outputs untouched. Operands
    // of 256x256 and 512x128 give 512x256.
    T maxWidth {};
    T maxHeight {};
    const std::size_t count = getNumOperands(op);
    for (std::size_t index = 0; index < count; ++index) {
        const LumfResourceOperatorNode* operand = getOperand(op, index);
        T operandWidth {};
        T operandHeight {};
        // The member pointer dispatches to the operand's own class, so a nested arithmetic
        // operator runs this same rule on its operands. A missing operand fails the whole query.
        if (!operand || !(operand->*query)(operandWidth, operandHeight))
            return false;
        maxWidth = std::max(maxWidth, operandWidth);
        maxHeight = std::max(maxHeight, operandHeight);
    }
    width = maxWidth;
    height = maxHeight;
    return true;
}

/// The arithmetic spectral rule: at least one operand, and every one passes.
template <class Test> bool allOperandsPass(const LumfBaseNode& op, Test test)
{
    const std::size_t count = getNumOperands(op);
    // Needed because the loop would otherwise let an operator without operands pass. The size rule
    // above differs: there, no operands count as success.
    if (count == 0)
        return false;
    for (std::size_t index = 0; index < count; ++index) {
        const LumfResourceOperatorNode* operand = getOperand(op, index);
        if (!operand || !test(*operand))
            return false;
    }
    return true;
}

} // namespace

// --- arithmetic operators -------------------------------------------------------------

ResourceOperatorType LumfArithmeticResourceOperatorNode::getOperatorType() const
{
    // The operation is read from the dataset at each call, with the empty string as the fallback
    // value.
    return ResourceOperatorType(readWStringData("Operation", {}));
}

bool LumfArithmeticResourceOperatorNode::getPixelSize(int& width, int& height) const
{
    return maximumOverOperands(*this, width, height, &LumfResourceOperatorNode::getPixelSize);
}

bool LumfArithmeticResourceOperatorNode::getSizeMM(double& width, double& height) const
{
    return maximumOverOperands(*this, width, height, &LumfResourceOperatorNode::getSizeMM);
}

bool LumfArithmeticResourceOperatorNode::isSpectral() const
{
    return allOperandsPass(
        *this, [](const LumfResourceOperatorNode& operand) { return operand.isSpectral(); });
}

bool LumfArithmeticResourceOperatorNode::isSpectralConvertible(bool ignoreColorSpec) const
{
    // Captures the flag by value and hands it unchanged to the operands, so one setting governs
    // the whole expression.
    return allOperandsPass(*this, [ignoreColorSpec](const LumfResourceOperatorNode& operand) {
        return operand.isSpectralConvertible(ignoreColorSpec);
    });
}

// --- lookup operators -----------------------------------------------------------------

bool LumfAbstractLookupOperatorNode::getRepresentationSizeMM(double& width, double& height) const
{
    return readRepresentationInfoSize(*this, "WidthMM", "HeightMM", width, height);
}

bool LumfAbstractLookupOperatorNode::getRepresentationPixelSize(int& width, int& height) const
{
    return readRepresentationInfoSize(*this, "WidthPixel", "HeightPixel", width, height);
}

bool LumfAbstractLookupOperatorNode::readResourcePixelSize(
    const LumfResourceNode& resource, int& width, int& height)
{
    // All bits set, read back as a signed number, is the "no size" answer.
    const std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max();
    // The default 0xFFFFFFFF turns into -1 here. A stored size above 2147483647 turns negative as
    // well and is likewise refused, so a size that passes fits a signed int.
    const auto resourceWidth = static_cast<std::int32_t>(resource.getWidthPixel(unknown, true));
    const auto resourceHeight = static_cast<std::int32_t>(resource.getHeightPixel(unknown, true));
    if (resourceWidth < 0 || resourceHeight < 0)
        return false;
    width = resourceWidth;
    height = resourceHeight;
    return true;
}

bool LumfAbstractLookupOperatorNode::readResourceSizeMM(
    const LumfResourceNode& resource, double& width, double& height)
{
    // -1 stands for "no size". The negated comparisons below also refuse a NaN, which a plain `<
    // 0` test would let through.
    const float resourceWidth = resource.getWidthMM(-1.0f, true);
    const float resourceHeight = resource.getHeightMM(-1.0f, true);
    if (!(resourceWidth >= 0) || !(resourceHeight >= 0))
        return false;
    width = resourceWidth;
    height = resourceHeight;
    return true;
}

ResourceOperatorType LumfResourceLookupOperatorNode::getOperatorType() const
{
    return ResourceOperatorType(ResourceOperatorType::Lookup);
}

bool LumfResourceLookupOperatorNode::getPixelSize(int& width, int& height) const
{
    // The representation is asked only when no located resource has a size; it never enlarges a
    // size found in the resources.
    return largestLocatedSize(*this, &readResourcePixelSize, width, height)
        || getRepresentationPixelSize(width, height);
}

bool LumfResourceLookupOperatorNode::getSizeMM(double& width, double& height) const
{
    return largestLocatedSize(*this, &readResourceSizeMM, width, height)
        || getRepresentationSizeMM(width, height);
}

bool LumfResourceLookupOperatorNode::isSpectral() const
{
    // Without this test an operator with no locations would keep the initial `true` below.
    if (getNumResourceLocations(*this) == 0)
        return false;
    bool spectral = true;
    // Only resolved resources can clear the flag; a location that resolves to nothing leaves it as
    // it is.
    forEachLocatedResource(*this, [&spectral](const LumfResourceNode& resource) {
        spectral = spectral && resource.isSpectral();
    });
    return spectral;
}

bool LumfResourceLookupOperatorNode::isSpectralConvertible(bool ignoreColorSpec) const
{
    // There is no test for an empty location list here, so an operator without locations answers
    // true, while isSpectral() answers false for it.
    bool convertible = true;
    forEachLocatedResource(
        *this, [&convertible, ignoreColorSpec](const LumfResourceNode& resource) {
            convertible = convertible && resource.isSpectralConvertible(ignoreColorSpec);
        });
    return convertible;
}

LumfResourceNode* LumfResourceLookupOperatorNode::getResourceForLabel(
    const std::string& label) const
{
    // An empty label means the first location, the same as index 0.
    if (label.empty())
        return findResourceAtLocation(*this, 0);
    const std::optional<int> index = detail::scanIndexLabel(label);
    // The sign has to be tested before the cast below, which would turn -1 into the largest
    // std::size_t value.
    if (!index || *index < 0)
        return nullptr;
    return findResourceAtLocation(*this, static_cast<std::size_t>(*index));
}

} // namespace lumf
