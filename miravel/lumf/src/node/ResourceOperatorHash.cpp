/*
 * Builds a hash of an operator expression by recursion. An arithmetic node mixes in the hashes of
 * its operands, its operation and a pair of brackets, and a lookup node mixes in its location
 * strings. The public function picks the helper by dynamic type, and the arithmetic helper calls
 * it again for each operand. Order counts throughout, so swapping two operands normally changes
 * the result.
 */
#include <lumf/node/ResourceOperatorHash.h>

#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <boost/functional/hash.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lumf {

namespace {

/// A bracket with its terminating NUL, as the written-out expression has it.
std::size_t hashBracket(char bracket)
{
    const char text[] = { bracket, '\0' };
    return boost::hash_range(text, text + 2);
}

std::size_t hashArithmetic(const LumfArithmeticResourceOperatorNode& op)
{
    const std::size_t count = getNumOperands(op);
    std::size_t seed = 0;
    // A lone operand goes in without brackets or operation, so two operators with different
    // operations but the same single operand hash alike.
    if (count == 1) {
        boost::hash_combine(seed, hashResourceOperatorNode(getOperand(op, 0)));
        return seed;
    }
    const std::wstring& operation = op.getOperatorType().wstring();
    seed = hashBracket('(');
    for (std::size_t index = 0; index < count; ++index) {
        // Operands a, b, c are hashed like "(a op b op c)": the operation goes in before b and
        // before c, not before a.
        if (index > 0)
            boost::hash_combine(seed, boost::hash_range(operation.begin(), operation.end()));
        boost::hash_combine(seed, hashResourceOperatorNode(getOperand(op, index)));
    }
    boost::hash_combine(seed, hashBracket(')'));
    return seed;
}

std::size_t hashLookup(const LumfResourceLookupOperatorNode& op)
{
    std::vector<std::string> locations;
    getResourceLocations(op, locations);
    std::size_t seed = 0;
    for (const std::string& location : locations)
        boost::hash_combine(seed, boost::hash_range(location.begin(), location.end()));
    return seed;
}

} // namespace

std::size_t hashResourceOperatorNode(const LumfBaseNode* node)
{
    if (const auto* arithmetic = dynamic_cast<const LumfArithmeticResourceOperatorNode*>(node))
        return hashArithmetic(*arithmetic);
    if (const auto* lookup = dynamic_cast<const LumfResourceLookupOperatorNode*>(node))
        return hashLookup(*lookup);
    // A null node ends here too, because both casts yield null for it.
    return 0;
}

} // namespace lumf
