#include <miravel/legacy/DecoderFactory.h>

#include <miravel/legacy/BwfReader.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/DfmfReader.h>
#include <miravel/legacy/PvfReader.h>
#include <miravel/legacy/SvbrdfDecoder.h>

namespace MIRAVEL::legacy::btfdecode {

const std::vector<DecoderConstructor>& legacyDecoderConstructors()
{
    // Each reader adds its decoder here, keeping the probing order dfmf,
    // bwf, pvf, cpa, svbrdf: a file is read by the first format that takes it.
    static const std::vector<DecoderConstructor> constructors {
        [] { return std::unique_ptr<DecodeWrapper>(new DecoderT<dfmf>()); },
        [] { return std::unique_ptr<DecodeWrapper>(new DecoderT<bwf>()); },
        [] { return std::unique_ptr<DecodeWrapper>(new DecoderT<pvf>()); },
        [] { return std::unique_ptr<DecodeWrapper>(new svbrdf()); },
    };
    return constructors;
}

std::unique_ptr<DecodeWrapper> createDecoder(const std::vector<DecoderConstructor>& candidates,
    const std::wstring& path, unsigned options, ov::ProgressListener* progress)
{
    for (const DecoderConstructor& makeDecoder : candidates) {
        std::unique_ptr<DecodeWrapper> decoder = makeDecoder();
        if (decoder && decoder->load(path, options, progress))
            return decoder;
    }
    return nullptr;
}

std::unique_ptr<DecodeWrapper> createDecoder(
    const std::wstring& path, unsigned options, ov::ProgressListener* progress)
{
    return createDecoder(legacyDecoderConstructors(), path, options, progress);
}

} // namespace MIRAVEL::legacy::btfdecode
