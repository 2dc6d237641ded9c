#pragma once

// Gaussian smoothing with one spread per channel and one distance weight per
// axis, over a copy of the table extended beyond its faces by point
// reflection, so that every grid point sees a full kernel and an affine
// table stays affine.

namespace kelvane {
class TableObject;
}

namespace kelvane::reflectedsmoothing {

/// Smooths `table` (three or four axes, Double storage): every selected
/// item becomes blend x S / W + (1 - blend) x v. Answers 0, 2 when out of
/// memory (table unchanged), or 23 when the kernel would reach beyond the
/// mirrored range of an axis.
int run(TableObject& table, double amount, const double* channelSigma, const char* itemMask,
    const double* axisWeight, double blend);

} // namespace kelvane::reflectedsmoothing
