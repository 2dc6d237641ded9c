/*
 * Decodes a layered material by dividing the u axis into equal stripes, one per operand, and
 * handing each query to the decoder of the stripe it falls in. Creation must succeed first: it
 * resolves the operands in order, creates a decoder for each and averages their sizes. Since an
 * operand can itself be layered, creation may re-enter this code, and a per-thread list of node
 * paths stops cycles and overly deep nesting.
 */
#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/SvbrdfDecoders.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <miravel/utils/Logger.h>

#include "RangeProgress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;

// Layered nodes whose decoders this thread is creating, outermost first. An
// operand naming one of them again would recurse without end.
constexpr std::size_t maximumNesting = 32;
// Kept per thread, so the same node being created on another thread is not mistaken for a cycle.
thread_local std::vector<std::string> t_nodesInCreation;

// Ties the path to a scope, so it is removed on success, on failure and when an exception passes
// through. Copying is disabled because a copy would pop a second time.
class NestingEntry {
public:
    explicit NestingEntry(std::string path) { t_nodesInCreation.push_back(std::move(path)); }
    ~NestingEntry() { t_nodesInCreation.pop_back(); }
    NestingEntry(const NestingEntry&) = delete;
    NestingEntry& operator=(const NestingEntry&) = delete;
};

bool isInCreation(const std::string& path)
{
    return std::find(t_nodesInCreation.begin(), t_nodesInCreation.end(), path)
        != t_nodesInCreation.end();
}

} // namespace

// Callers must rule out an empty layer list, as the modulo would divide by zero. With 4 layers, u
// = 0.6 gives floor(2.4) = 2, u = 1 wraps from 4 to layer 0, and u = -0.3 is treated like 0.3 and
// gives layer 1.
const CPUDecoderInterface& LayeredCPU::decoderAt(const float* uv) const
{
    const std::size_t k = layerDecoders.size();
    const double scaled = std::floor(double(k) * std::abs(double(uv[0])));
    const auto stripe = std::uint64_t(std::int64_t(scaled)) % k;
    return *layerDecoders[std::min<std::uint64_t>(stripe, k - 1)];
}

void LayeredCPU::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float*) const
{
    // Without layers the result is black but opaque; `alpha` is optional.
    if (layerDecoders.empty()) {
        fillFloats(values, m_channelCount, 0.0f);
        if (alpha)
            *alpha = 1.0f;
        return;
    }
    // The uv goes on unscaled, so a layer shows the part of its own texture that lies under its
    // stripe.
    decoderAt(uv).evaluateBrdf(values, alpha, light, view, uv, nullptr);
}

std::int64_t LayeredCPU::evaluateTransmission(
    float* values, const float* view, const float* uv, const float*) const
{
    if (layerDecoders.empty()) {
        fillFloats(values, m_channelCount, 0.0f);
        return 0;
    }
    return decoderAt(uv).evaluateTransmission(values, view, uv, nullptr);
}

bool LayeredCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfLayeredNode*>(node) != nullptr;
}

bool LayeredCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!dynamic_cast<lumf::LumfLayeredNode*>(node)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: expected TypeKey com.orvane.Layered not found";
        return false;
    }
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring();
    if (!CPUDecoder::createFromRepresentationNode(node, targetSpec, origin, progress))
        return false;

    const auto* operands = lumf::getOperandsNode(*node);
    const std::size_t count = operands ? std::size_t(operands->getNumChildren()) : 0;
    if (count == 0) {
        // Averaging sizes and choosing stripes both need an operand.
        MIRAVEL_LOG(logger(), Severity::error) << L"Corrupt Lumf structure: layered representation "
                                               << node->getPath().c_str() << L" has no operands";
        return false;
    }
    // Entered before any operand is resolved, so an operand that refers back to this very node is
    // caught as well.
    const NestingEntry nesting(node->getPath());
    layerDecoders.assign(count, nullptr);
    // Reset because the loop below adds to these members.
    m_widthPixel = m_heightPixel = 0;
    m_widthMM = m_heightMM = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // Operands are looked up by the names "0", "1" and so on. One that is absent or is not a
        // lookup node leaves `target` null and makes the creation fail below.
        auto* operand
            = dynamic_cast<lumf::LumfRepresentationNode*>(operands->getChild(std::to_string(i)));
        auto* lookup = dynamic_cast<lumf::LumfRepresentationLookupNode*>(operand);
        lumf::LumfRepresentationNode* target = lookup ? lookup->resolve() : nullptr;
        std::unique_ptr<CPUDecoderInterface> created;
        if (target && !isInCreation(target->getPath())
            && t_nodesInCreation.size() < maximumNesting) {
            // Maps the progress of one operand into its share of the whole: with 4 operands, the
            // second covers 0.25 to 0.5.
            detail::RangeProgress part(
                progress, double(i) / double(count), double(i + 1) / double(count));
            created = createCpuDecoder(target, targetSpec, origin, part.listener());
        }
        if (progress)
            progress->setProgress(double(i + 1) / double(count));
        if (!created) {
            const std::string named
                = lookup ? lookup->readLinkPath("LookupDestination", false, {}) : std::to_string(i);
            MIRAVEL_LOG(logger(), Severity::error)
                << L"Corrupt Lumf structure: decoder for referenced representation "
                << named.c_str() << L" could not be created";
            // One failed operand discards them all, so the evaluation methods never meet a null
            // layer.
            layerDecoders.clear();
            return false;
        }
        m_widthMM += created->getWidthMM();
        m_heightMM += created->getHeightMM();
        // A layer with no physical width adds no millimetres, so its pixels are left out too and
        // the ratio of pixels to millimetres is not skewed.
        if (created->getWidthMM() > 0.0f)
            m_widthPixel += created->getWidthPixel();
        if (created->getHeightMM() > 0.0f)
            m_heightPixel += created->getHeightPixel();
        layerDecoders[i] = std::move(created);
    }
    // Integer division drops the fraction: widths of 100 and 101 pixels average to 100. Layers
    // skipped above still count in the divisor, as they do for the millimetres.
    m_widthPixel = std::int64_t(std::uint64_t(m_widthPixel) / count);
    m_heightPixel = std::int64_t(std::uint64_t(m_heightPixel) / count);
    m_widthMM /= float(count);
    m_heightMM /= float(count);
    return true;
}

} // namespace MIRAVEL::decode
