#include <miravel/legacy/DecodeWrapper.h>

#include <utility>

namespace MIRAVEL::legacy::btfdecode {

void DecodeWrapper::setSampler(std::shared_ptr<utils::FactorizedBRDFSampler> sampler)
{
    metaData().brdfSampler = std::move(sampler);
}

std::shared_ptr<utils::FactorizedBRDFSampler> DecodeWrapper::sampler()
{
    return metaData().brdfSampler;
}

} // namespace MIRAVEL::legacy::btfdecode
