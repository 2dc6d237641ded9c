#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace MIRAVEL::decode::detail {

/// Floats for one evaluation: on the stack up to `StackFloats`, on the heap
/// beyond, so sizes taken from files or colour specs never overflow the
/// stack while ordinary sizes allocate nothing. 16-byte aligned; the values
/// start undefined.
template <std::size_t StackFloats> class ScratchFloats {
public:
    explicit ScratchFloats(std::size_t count)
        : m_data(m_stack)
        , m_count(count)
    {
        if (count > StackFloats) {
            m_heap.reset(new float[count + 3]);
            m_data = alignUp(m_heap.get());
        }
    }
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;

    float* data() { return m_data; }
    std::size_t size() const { return m_count; }

private:
    static float* alignUp(float* p)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<float*>((address + 15) & ~std::uintptr_t(15));
    }

    alignas(16) float m_stack[StackFloats];
    std::unique_ptr<float[]> m_heap;
    float* m_data;
    std::size_t m_count;
};

} // namespace MIRAVEL::decode::detail
