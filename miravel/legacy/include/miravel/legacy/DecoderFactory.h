#pragma once

#include <miravel/legacy/DecodeWrapper.h>

#include <ov/base/ProgressListener.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

/// Makes a fresh, unloaded decoder of one format.
using DecoderConstructor = std::function<std::unique_ptr<DecodeWrapper>()>;

/// The legacy formats in the order they are probed: dfmf, bwf, pvf, cpa,
/// svbrdf. A format joins the list when its reader is built; formats without
/// a reader are left out.
const std::vector<DecoderConstructor>& legacyDecoderConstructors();

/// Tries every candidate in order on the file, each freshly made and reading
/// from the start, and returns the first whose load succeeds; the others are
/// destroyed at once. Null when none reads the file. Exceptions of a
/// decoder's construction pass through.
std::unique_ptr<DecodeWrapper> createDecoder(const std::vector<DecoderConstructor>& candidates,
    const std::wstring& path, unsigned options, ov::ProgressListener* progress);

/// createDecoder over the legacy formats.
std::unique_ptr<DecodeWrapper> createDecoder(
    const std::wstring& path, unsigned options, ov::ProgressListener* progress);

} // namespace MIRAVEL::legacy::btfdecode
