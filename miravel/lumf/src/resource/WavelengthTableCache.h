#pragma once

#include <lumf/resource/SpectralSolver.h>

#include <ov/color/EigenTypes.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace lumf::resource::detail {

/// Tables that depend on nothing but a wavelength set (the built-in training
/// spectra, the colour-matching functions), kept for the few wavelength sets
/// asked for last: resampling them again costs more than the solve they feed.
///
/// Thread-safe. A table is made outside the lock, so making one may ask the
/// cache for another; two threads missing together both make it and the
/// first one stored wins. Tables are handed out shared and never change.
/// Throws what making a table throws, and nothing stays cached then.
class WavelengthTableCache final {
public:
    using Table = std::shared_ptr<const MatrixXdR>;
    /// Makes table `tableId` at `wavelengths`.
    using Maker = MatrixXdR (*)(const ov::VectorXf& wavelengths, int tableId);

    explicit WavelengthTableCache(std::size_t capacity);

    /// The table at exactly these wavelengths, made by `make` on a miss.
    Table get(int tableId, const ov::VectorXf& wavelengths, Maker make);

private:
    struct Entry {
        int tableId;
        ov::VectorXf wavelengths;
        Table table;
    };

    Table find(int tableId, const ov::VectorXf& wavelengths) const;

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries; // oldest first
    std::size_t m_capacity;
};

} // namespace lumf::resource::detail
