#pragma once

namespace MIRAVEL::mview {

/// The file-backed material's main function for the transparency pass:
/// weighted blended order-independent transparency into FragA and FragB,
/// or the ordered coloured alternative. Needs the decoder's code before it.
extern const char* const kTransmissionOitFragmentText;

} // namespace MIRAVEL::mview
