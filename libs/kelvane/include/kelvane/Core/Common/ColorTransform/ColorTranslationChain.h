#pragma once

#include <kelvane/Core/Common/ColorTransform/AdaptationMatrix.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

#include <memory>
#include <vector>

namespace kelvane {

/// Converts colours from the space of one descriptor into the space of
/// another. Built once for a pair (`setSource`, `setDestination`), it decides
/// which steps lead from one space to the other and in which mode each is
/// called; `apply` then converts one vector of doubles at a time without
/// allocating. Between steps colours pass as XYZ relative to a white of Y = 1,
/// or as spectra on spectral paths.
///
/// Statuses: 0 success; 83 the two descriptors cannot be joined (also
/// reported as the failed check "status == QVL_SUCCESS"); 1 from `apply` when
/// a side has no conversion, and from `applyCollection` when a side has no
/// usable descriptor. After a failed build every `apply` answers 83 until a
/// build succeeds, so no colour is converted with the steps of an earlier pair.
///
/// Compound codes (35 to 53), UV on/off (54) and principal components (93)
/// are honoured only on descriptors of their own classes; any other
/// descriptor carrying such a code cannot be joined. No class of the library
/// describes a principal-component space, so code 93 is never joined.
/// Compound chains pass their values through the steps' base spaces and the
/// reduced-spectrum model; their steps allocate per conversion.
///
/// Ownership: owns clones of both descriptors, its steps and buffers.
/// Thread safety: one thread at a time (`apply` writes the chain's buffers);
/// separate chains are independent. Not copyable.
/// Throws: `std::bad_alloc` while building.
class KELVANE_EXPORT ColorTranslationChain {
public:
    static constexpr int cannotJoin = 83;
    static constexpr int notConvertible = 1;

    ColorTranslationChain();
    ~ColorTranslationChain();
    ColorTranslationChain(const ColorTranslationChain&) = delete;
    ColorTranslationChain& operator=(const ColorTranslationChain&) = delete;

    /// Keeps a clone of `descriptor` (its illuminant takes the descriptor's
    /// observer, and the white is computed again); builds when the other
    /// side is set and typed, answering the build's status, else 0.
    int setSource(const ColorSpaceStruct& descriptor);
    int setDestination(const ColorSpaceStruct& descriptor);
    int build();

    /// Converts one vector: `in` holds the source's element count, `out`
    /// receives the destination's. 0; 1 (out untouched) when a side has no
    /// conversion; 83 (out untouched) when the last build failed or no build
    /// ran.
    int apply(const double* in, double* out);
    /// Converts every item of `in` into `out` (resized to in's item count),
    /// taking the collections' descriptors as source and destination when
    /// they differ from the held ones. 1 when a collection has no descriptor
    /// and the chain none on that side; otherwise the first failing `apply`
    /// status (items before it are converted), or 0.
    int applyCollection(const cDataCollection& in, cDataCollection& out);

    // --- inspection --------------------------------------------------------
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    const cColorSpace& step(int k) const { return *m_steps[static_cast<size_t>(k)]; }
    int mode(int k) const { return m_modes[static_cast<size_t>(k)]; }
    /// The step after which connection XYZ is clipped and adapted; -1 none.
    int postStep() const { return m_postStep; }
    bool isSameSpace() const { return m_sameSpace; }
    bool isNotConvertible() const { return m_notConvertible; }
    const ColorSpaceStruct* source() const { return m_source.get(); }
    const ColorSpaceStruct* destination() const { return m_destination.get(); }

    /// Chromatic adaptation between the two whites: 0 none, 1 XYZ scaling,
    /// 2 Bradford, 3 Sharp, 4 CMCCAT2000, 5 CAT02. Read by `build`.
    int m_adaptationMethod = 0;
    /// Clip negative connection values after the post step for Lab sources.
    bool m_clipNegativeXYZ = true;

private:
    int chooseSteps();
    int validate() const;
    void buildRangeMaps();
    int chooseCompoundSteps();
    void addStep(std::unique_ptr<cColorSpace> step, int mode, int copyCount = 0, int inOffset = 0,
        int outOffset = 0);
    std::unique_ptr<cColorSpace> compoundConversion(const ColorSpaceStruct& descriptor) const;
    void postProcess(double* xyz) const;

    std::unique_ptr<ColorSpaceStruct> m_source;
    std::unique_ptr<ColorSpaceStruct> m_destination;
    bool m_sameSpace = false;
    bool m_notConvertible = false;
    bool m_built = false;
    std::vector<std::unique_ptr<cColorSpace>> m_steps;
    std::vector<int> m_modes;
    std::vector<int> m_copyCounts;
    int m_destinationCount = 0;
    std::vector<int> m_inOffsets;
    std::vector<int> m_outOffsets;
    int m_postStep = 0;
    std::unique_ptr<AdaptationMatrix> m_adaptation;
    std::vector<double> m_sourceWork;
    std::vector<double> m_buffers[2];
    std::vector<double> m_sourceScale;
    std::vector<double> m_sourceOffset;
    std::vector<double> m_destinationScale;
    std::vector<double> m_destinationOffset;
};

} // namespace kelvane
