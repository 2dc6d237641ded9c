#pragma once

#include <lumf/resource/Resource.h>

#include <array>
#include <cstddef>
#include <memory>

namespace lumf::resource::detail {

/// The levels of a component; an entry that was never filled has none.
const LevelList& levelsOf(const LevelListPtr& component);

/// Level `index` of a level list; throws std::out_of_range "invalid vector
/// subscript" when the list has no such level.
const FloatTexture& levelAt(const LevelList& levels, std::uint64_t index);
FloatTexture& levelAt(LevelList& levels, std::uint64_t index);

/// Level min(`index`, last) of a component; throws as `levelAt` for a
/// component without levels.
const FloatTexture& clampedLevel(const LevelList& levels, std::uint64_t index);

/// Whether an origin names a row order: set and known.
bool isDefinedOrigin(const ImageOrigin& origin);
/// Both origins defined and different.
bool originsDiffer(const ImageOrigin& a, const ImageOrigin& b);

/// max(size x factor, 1) rounded to the nearest count: a scaled texel count.
std::uint64_t roundScaled(std::uint64_t size, double factor);
/// to / from, or 1 when either is not positive.
double scaleFactor(double to, double from);

/// The element operations of resource arithmetic.
enum class ElementOperation { Multiply, Add, Divide, Subtract };

/// dst = dst op src, element by element. Throws std::runtime_error "Texture
/// sizes do not match!" unless all four dimensions agree.
void combineTextures(FloatTexture& dst, const FloatTexture& src, ElementOperation operation);
/// Every texel of dst = dst op `texel`, channel by channel; `texel` holds
/// one value per channel of dst.
void combineWithTexel(FloatTexture& dst, const float* texel, ElementOperation operation);

/// Scratch floats for one texel: on the stack up to 256, on the heap beyond,
/// so texel paths allocate nothing for any real colour transform while a
/// file's spectral spec of any length stays safe. Not copyable.
class TexelScratch final {
public:
    explicit TexelScratch(std::size_t count);
    TexelScratch(const TexelScratch&) = delete;
    TexelScratch& operator=(const TexelScratch&) = delete;

    float* data() { return m_heap ? m_heap.get() : m_stack.data(); }

private:
    static constexpr std::size_t stackCapacity = 256;
    std::array<float, stackCapacity> m_stack;
    std::unique_ptr<float[]> m_heap;
};

} // namespace lumf::resource::detail
