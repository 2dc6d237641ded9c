#pragma once

// The Munsell renotation rows the hue-linear model is built from, generated
// at build time: "HUE\tV\tC\tx\ty\tY " per row, rows of one hue together.

namespace kelvane::munsell {

extern const char* const renotationLines[];
extern const int renotationLineCount;

} // namespace kelvane::munsell
