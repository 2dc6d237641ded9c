/*
 * Folds a tree of arithmetic items and lookup leaves, bottom up and in operand order, into a
 * single resource. Each partial result travels with a flag that tells a shared resource from a
 * private copy, so a copy is made just before the first in-place combination and not once per
 * level. The hash and the equivalence test look through enabled items with one operand in the same
 * way and must change together, or equivalent trees would get different hashes. The comparison at
 * the end walks two trees child by child without that shortcut.
 */
#include <lumf/resource/LumfResourceItem.h>

#include "LumfLog.h"

#include <lumf/resource/UniformResources.h>

#include <boost/functional/hash.hpp>

#include <exception>

// Evaluation of a resource tree into one resource, and the hash and
// equivalence that caches key on. Hashes hold within one run only.

namespace lumf::resource {

namespace {

void logRefusedCombination(const ResourceOperatorType& kind, const char* reason)
{
    LUMF_LOG(warning) << L"resource operator \"" << kind.wstring()
                      << L"\" cannot combine its operands: " << reason;
}

/// `result` combined in place with `operand`; false, with `result` as it
/// was, when the arithmetic refuses the pair.
bool combineInto(Resource& result, const Resource& operand, const ResourceOperatorType& kind)
{
    // A refusal can arrive as a false return or as an exception; both are logged and become false,
    // so callers have one failure path.
    try {
        if (result.applyOperator(operand, kind))
            return true;
        logRefusedCombination(kind, "sizes, channels or levels do not match");
    } catch (const std::exception& error) {
        logRefusedCombination(kind, error.what());
    }
    return false;
}

} // namespace

// Null comes back for a disabled tree, an unset kind or a failed combination. With `copy` false
// the result may be the leaf's own shared resource, and `copied` tells whether the caller may
// modify it. For Add(A, Mul(B, C)), A is taken shared and copied, Mul combines C into its own copy
// of B, and that value is added to the copy of A.
ResourcePtr LumfResourceItem::computeResource(bool copy, bool* copied) const
{
    ResourcePtr result;
    bool resultCopied = false;
    if (isEnabled() && kind.isSet()) {
        if (isLeaf()) {
            result = resource;
        } else if (isArithmetic()) {
            bool first = true;
            for (const auto& operand : operands) {
                // Skipped operands drop out of the arithmetic: Sub(A, B) with A disabled yields B,
                // not its negative.
                if (!operand->hasEnabledResource())
                    continue;
                if (first) {
                    first = false;
                    result = operand->computeResource(copy, &resultCopied);
                    if (!result)
                        break;
                    continue;
                }
                // Shared resources are never modified: the first combination
                // works on a copy of its own.
                if (!resultCopied) {
                    result = copyResource(*result);
                    resultCopied = true;
                }
                const ResourcePtr value = operand->computeResource(false, nullptr);
                if (!value || !combineInto(*result, *value, kind)) {
                    // A half-combined resource would pass for the result.
                    result.reset();
                    resultCopied = false;
                    break;
                }
            }
        }
    }
    if (copy && result && !resultCopied) {
        result = copyResource(*result);
        resultCopied = true;
    }
    if (copied)
        *copied = resultCopied;
    return result;
}

// Leaves hash by the address of their resource, so equal contents in two resources hash apart.
// Operand order and count both enter the hash.
std::size_t LumfResourceItem::computeHash(bool onlyEnabled) const
{
    const std::vector<LumfResourceItem*> ops = getOperands(onlyEnabled);
    // A wrapper around one operand stands for that operand.
    if (enabled && ops.size() == 1)
        return ops.front()->computeHash(onlyEnabled);
    std::size_t seed = 0;
    boost::hash_combine(seed, enabled ? 1 : 0);
    boost::hash_combine(seed, ops.size());
    if (!ops.empty()) {
        boost::hash_combine(seed, kind.isSet() ? static_cast<int>(kind.value()) : 0);
        for (const LumfResourceItem* op : ops)
            boost::hash_combine(seed, op->computeHash(onlyEnabled));
    } else {
        const Resource* own = onlyEnabled && !enabled ? nullptr : resource.get();
        boost::hash_combine(seed, own);
    }
    return seed;
}

bool LumfResourceItem::isEquivalent(const LumfResourceItem* other, bool onlyEnabled) const
{
    if (other == this)
        return true;
    if (!other)
        return false;
    const std::vector<LumfResourceItem*> ops = getOperands(onlyEnabled);
    if (enabled && ops.size() == 1)
        return ops.front()->isEquivalent(other, onlyEnabled);
    const std::vector<LumfResourceItem*> otherOps = other->getOperands(onlyEnabled);
    if (other->enabled && otherOps.size() == 1)
        return isEquivalent(otherOps.front(), onlyEnabled);
    if (enabled != other->enabled || ops.size() != otherOps.size())
        return false;
    if (ops.empty()) {
        const Resource* own = onlyEnabled && !enabled ? nullptr : resource.get();
        const Resource* theirs = onlyEnabled && !other->enabled ? nullptr : other->resource.get();
        // Two distinct leaves without a resource are not equivalent; only the identity test at the
        // top lets such an item match itself.
        return own == theirs && own != nullptr;
    }
    if (kind != other->kind)
        return false;
    for (std::size_t index = 0; index < ops.size(); ++index) {
        if (!ops[index]->isEquivalent(otherOps[index], onlyEnabled))
            return false;
    }
    return true;
}

// A null on either side, or on both, counts as different. Children are cast unchecked, so both
// trees must consist of resource items.
bool isSameResourceTree(const LumfResourceItem* a, const LumfResourceItem* b)
{
    if (!a || !b || a->getKind() != b->getKind())
        return false;
    if (a->isLookupLeaf())
        return a->isEnabled() == b->isEnabled() && a->getResource() == b->getResource();
    const std::size_t count = a->getNumChildren();
    if (b->getNumChildren() != count)
        return false;
    for (std::size_t index = 0; index < count; ++index) {
        if (!isSameResourceTree(static_cast<const LumfResourceItem*>(a->getChild(index)),
                static_cast<const LumfResourceItem*>(b->getChild(index))))
            return false;
    }
    return true;
}

} // namespace lumf::resource
