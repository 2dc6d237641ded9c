#pragma once

#include <miravel/utils/FactorizedBRDFSampler.h>

#include <memory>

namespace MIRAVEL::legacy::common {

/// The XML metadata record every legacy decoder owns. So far it carries the
/// importance sampler (null until one is built from stored factors or on
/// the fly); the metadata reader adds the fields of the XML text. A value:
/// it owns everything but the sampler, which it shares with whoever asked
/// the decoder for it.
struct XmlMetaData {
    std::shared_ptr<utils::FactorizedBRDFSampler> brdfSampler;
};

} // namespace MIRAVEL::legacy::common
