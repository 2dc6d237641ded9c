#pragma once

#include <lumf/decoding/TextureRecord.h>

#include <iosfwd>
#include <vector>

// The packed parameter texture "svbrdfTex": every per-texel parameter of an
// SVBRDF stacked channel by channel into layers of four half floats, with a
// "PARAM_..." uniform per parameter naming its half-open component range.
// The shader reads the parameters back through macros made from those
// ranges, so one texture fetch per layer serves all of them.

namespace MIRAVEL::decode {

/// (counter, counter + channels of `image`), or (counter, counter) for no
/// image; the counter moves on by the channels.
std::vector<int> componentRange(int& counter, const utils::Texture<float>* image);

/// One "#define PARAM_..." line per uniform named "PARAM_..." holding an
/// int list (first, last) with first < last, read from the locals
/// v4_layer<k / 4>.<xyzw>, then the macro readBrdfParams(UV) that fetches
/// every layer those ranges use. Keys in byte order, classic locale.
void writeParameterDefines(
    const lumf::decoding::v1_9::detail::UniformMap& uniforms, std::ostream& out);

} // namespace MIRAVEL::decode
