/*
 * Finds or builds the operand tree of a car paint. The clear coat filter is an operand of the car
 * paint, its input is a multiplication, and below that a summation holds the Lambert model; the
 * flakes are attached to the car paint directly. Each getter asks the one above it and passes
 * `create` on, so a single call can build the whole chain from the top down.
 */
#include <lumf/node/CarPaintOperands.h>

#include <lumf/node/RepresentationNodes.h>

namespace lumf {

namespace {

constexpr const char* operandsName = "com.orvane.Operands";
constexpr const char* clearCoatInputName = "com.orvane.Input";

} // namespace

LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>* getOrCreateOperandsNode(
    LumfBaseNode& container, bool create)
{
    using Operands = LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>;
    return getOrCreateTypedChild<Operands>(
        container, operandsName, Operands::staticTypeKey(), create);
}

LumfClearCoatFilterNode* LumfCarpaintNode::getClearCoatFilter(bool create)
{
    // An existing filter is returned untouched; the version below is written only to one just
    // appended.
    if (auto* existing = findFirstOperand<LumfClearCoatFilterNode>(*this))
        return existing;
    if (!create)
        return nullptr;
    auto* filter
        = appendOperand<LumfClearCoatFilterNode>(*this, LumfClearCoatFilterNode::staticTypeKey());
    if (filter)
        filter->setVersion(LumfVersion { 1, 0, 0 }, true, true);
    return filter;
}

LumfMultiplicationOperatorNode* LumfClearCoatFilterNode::getInput(bool create)
{
    return getOrCreateTypedChild<LumfMultiplicationOperatorNode>(
        *this, clearCoatInputName, LumfMultiplicationOperatorNode::staticTypeKey(), create);
}

LumfSummationOperatorNode* LumfCarpaintNode::getSummation(bool create)
{
    LumfClearCoatFilterNode* filter = getClearCoatFilter(create);
    LumfMultiplicationOperatorNode* input = filter ? filter->getInput(create) : nullptr;
    // Null means a link is missing or could not be made. Nodes already added on the way down are
    // not removed again.
    if (!input)
        return nullptr;
    return getOrAppendOperand<LumfSummationOperatorNode>(
        *input, LumfSummationOperatorNode::staticTypeKey(), create);
}

LumfLambertDiffuseModelNode* LumfCarpaintNode::getLambertDiffuseModel(bool create)
{
    LumfSummationOperatorNode* summation = getSummation(create);
    if (!summation)
        return nullptr;
    return getOrAppendOperand<LumfLambertDiffuseModelNode>(
        *summation, LumfLambertDiffuseModelNode::staticTypeKey(), create);
}

LumfCarpaintFlakesNode* LumfCarpaintNode::getOrCreateFlakesNode(bool create)
{
    return getOrAppendOperand<LumfCarpaintFlakesNode>(
        *this, LumfCarpaintFlakesNode::staticTypeKey(), create);
}

} // namespace lumf
