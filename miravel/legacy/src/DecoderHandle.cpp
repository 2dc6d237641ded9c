/*
 * Turns a path into a decoder that is ready to evaluate and sample. open tries the candidate
 * constructors through createDecoder and wraps the first one that loads. The handle's constructor
 * then looks for a BRDF sampler and, where none is set, tabulates the decoder's reflectance,
 * factorises the table and stores the result in the decoder. An svbrdf decoder skips that step.
 */
#include <miravel/legacy/DecoderHandle.h>

#include <miravel/legacy/AverageBrdfTable.h>
#include <miravel/legacy/DecoderKinds.h>
#include <miravel/utils/Logger.h>

#include <stdexcept>
#include <utility>

namespace MIRAVEL::legacy::btfdecode {

namespace {

/// Cells of the on-the-fly sampler; only the polar half-vector resolution
/// and the rank differ between car paint and the other decoders.
constexpr int outgoingCells = 16;
constexpr int halfAzimuthCells = 16;

struct SamplerPlan {
    int halfPolarCells;
    int rank;
};

constexpr SamplerPlan carPaintPlan { 128, 6 };
constexpr SamplerPlan averageTablePlan { 32, 4 };

} // namespace

std::unique_ptr<DecoderHandle> DecoderHandle::open(const std::wstring& path, unsigned loadOption,
    utils::ProgressListener* listener, const std::vector<DecoderConstructor>& candidates)
{
    std::unique_ptr<DecodeWrapper> decoder;
    {
        // Loading may use the first 0.9 of the progress range; the inner block ends the proxy
        // before the listener is used directly again.
        utils::ProxyProgress<> loading(listener, 0.0, 0.9);
        decoder = createDecoder(candidates, path, loadOption, loading.listener());
    }
    if (!decoder) {
        if (listener)
            listener->setProgress(1.0);
        return nullptr;
    }
    return std::make_unique<DecoderHandle>(std::move(decoder));
}

// m_isSvbrdf is computed from m_decoder, so the class must declare m_decoder first. A null decoder
// goes through the cast as null and is rejected in the body.
DecoderHandle::DecoderHandle(std::unique_ptr<DecodeWrapper> decoder)
    : m_decoder(std::move(decoder))
    , m_isSvbrdf(dynamic_cast<const svbrdf*>(m_decoder.get()) != nullptr)
{
    if (!m_decoder)
        throw std::invalid_argument("DecoderHandle needs a decoder");
    attachSamplerIfMissing();
}

void DecoderHandle::evaluate(float* colourOut, float* alphaOut, const float* light,
    const float* view, const float* texCoord) const
{
    // The light and view arguments change places here, since evaluateDirections takes the view
    // first.
    m_decoder->evaluateDirections(colourOut, alphaOut, view, light, texCoord, false);
}

void DecoderHandle::attachSamplerIfMissing()
{
    if (m_isSvbrdf || m_decoder->sampler())
        return;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Compute BrdfSampler on the fly...\n";

    auto* carPaint = dynamic_cast<CarPaintDecoder*>(m_decoder.get());
    const SamplerPlan plan = carPaint ? carPaintPlan : averageTablePlan;
    // The table is half-vector cells by outgoing cells: 128 * 16 = 2048 by 256 for car paint, 32 *
    // 16 = 512 by 256 otherwise. The filler and buildFromTable must get the same counts.
    utils::FloatTable table(std::uint64_t(plan.halfPolarCells) * halfAzimuthCells,
        std::uint64_t(outgoingCells) * outgoingCells);
    if (carPaint)
        carPaint->buildSamplerTable(
            table, outgoingCells, outgoingCells, plan.halfPolarCells, halfAzimuthCells, true);
    else
        computeAverageBrdfTable(*m_decoder, table, outgoingCells, outgoingCells,
            plan.halfPolarCells, halfAzimuthCells, true);

    auto sampler = std::make_shared<utils::FactorizedBRDFSampler>();
    sampler->buildFromTable(
        outgoingCells, outgoingCells, plan.halfPolarCells, halfAzimuthCells, plan.rank, 1, table);
    m_decoder->setSampler(std::move(sampler));
}

} // namespace MIRAVEL::legacy::btfdecode
