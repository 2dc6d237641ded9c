#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <ov/image/Half.h>

namespace MIRAVEL::legacy::test {

/// Little-endian bytes of a legacy car-paint chunk file, appended value by
/// value.
class Bytes {
public:
    Bytes& u32(std::uint32_t value) { return put(value, 4); }
    Bytes& u64(std::uint64_t value) { return put(value, 8); }
    Bytes& f32(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    Bytes& f16(float value)
    {
        const std::uint16_t bits = Imath::half(value).bits();
        return put(bits, 2);
    }
    Bytes& text(const std::string& value)
    {
        m_bytes += value;
        return *this;
    }
    Bytes& zeros(std::size_t count)
    {
        m_bytes.append(count, '\0');
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    Bytes& put(std::uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(char((value >> (8 * i)) & 0xff));
        return *this;
    }
    std::string m_bytes;
};

/// A chunk: name, payload size (the payload's own unless `declared` is
/// given) and payload.
inline std::string chunk(
    const std::string& name, const std::string& payload, std::uint64_t declared = ~std::uint64_t(0))
{
    return Bytes()
        .text(name)
        .u64(declared == ~std::uint64_t(0) ? payload.size() : declared)
        .text(payload)
        .str();
}

/// "CPAC", the chunks' byte count (their own unless `declared` is given),
/// the chunks.
inline std::string cpacFile(
    const std::vector<std::string>& chunks, std::uint64_t declared = ~std::uint64_t(0))
{
    std::string body;
    for (const std::string& c : chunks)
        body += c;
    return Bytes()
        .text("CPAC")
        .u64(declared == ~std::uint64_t(0) ? body.size() : declared)
        .text(body)
        .str();
}

/// "HEAD": patch size and channel count at offsets 12 and 16 of 36 bytes.
inline std::string headChunk(std::uint32_t patchSize, std::uint32_t channels)
{
    return chunk("HEAD", Bytes().zeros(12).u32(patchSize).u32(channels).zeros(16).str());
}

/// "META": a version 3 header block with `xml`, then the synthesis size and
/// mode (4: no foreshortening).
inline std::string metaChunk(std::uint32_t synthWidth, std::uint32_t synthHeight,
    std::uint32_t mode, const std::string& xml = "", float texelsPerMM = 20.0f)
{
    Bytes block;
    block.u32(272 + std::uint32_t(xml.size())).u32(3).zeros(240).f32(texelsPerMM);
    block.f32(1.0f).f32(1.0f).f32(1.0f).u32(0).u32(std::uint32_t(xml.size())).text(xml);
    block.u32(synthWidth).u32(synthHeight).u32(mode);
    return chunk("META", block.str());
}

/// "BRDF": two Beckmann lobes and a constant colour table of three channels.
inline std::string brdfChunk(const std::string& colour = "(0.2,0.4,0.6)")
{
    return chunk("BRDF",
        "CARPAINT(2)\n3\n(1.5,0.2,0.6,0.15,0.04,0.3,0.3,0.04)\n(-1,1,1,1)\n" + colour + "\n");
}

/// "SMPL": one frontal view, and three lights (parabolic points) around it.
inline std::string sampleChunk()
{
    Bytes b;
    b.u32(1).u32(3).u32(1);
    b.f32(0.5f).f32(0.5f);
    b.f32(0.3f).f32(0.4f).f32(0.7f).f32(0.4f).f32(0.5f).f32(0.75f);
    return chunk("SMPL", b.str());
}

/// "SYNT" for one view, three lights and `tiles` x `tiles` tiles, every tile
/// showing patch (light + tile) mod `patches`.
inline std::string synthChunk(std::uint32_t tiles, std::uint32_t patches)
{
    Bytes b;
    b.u32(3);
    for (std::uint32_t light = 0; light < 3; ++light) {
        b.u32(0).u32(light).u32(tiles).u32(tiles);
        for (std::uint32_t t = 0; t < tiles * tiles; ++t)
            b.u32((light + t) % patches);
    }
    return chunk("SYNT", b.str());
}

/// "PTCH": `count` patches of size x size texels, three channels each,
/// patch k holding 0.1 (k + 1) plus a ripple.
inline std::string patchChunk(std::uint32_t count, std::uint32_t size)
{
    Bytes b;
    for (std::uint32_t k = 0; k < count; ++k)
        for (std::uint32_t t = 0; t < size * size; ++t)
            for (int c = 0; c < 3; ++c)
                b.f16(0.1f * float(k + 1) + 0.01f * float((t + c) % 3));
    return chunk("PTCH", b.str());
}

/// "LIPL": a 4 x 4 grid (the second word), its 12 cells inside the disk all naming the three
/// lights with equal weights.
inline std::string interpolationChunk()
{
    Bytes b;
    b.u32(1).u32(4).u64(12);
    for (int cell = 0; cell < 12; ++cell)
        b.u32(0).u32(1).u32(2).f32(1.0f / 3.0f).f32(1.0f / 3.0f).f32(1.0f / 3.0f);
    return chunk("LIPL", b.str());
}

/// "EDIT" version 1 with the entries (name, value).
inline std::string editChunk(const std::vector<std::pair<std::string, float>>& entries)
{
    Bytes b;
    b.u32(1);
    for (const auto& [name, value] : entries)
        b.u32(std::uint32_t(name.size())).text(name).f32(value);
    return chunk("EDIT", b.str());
}

/// A whole paint with flakes: patches of 2 x 2 texels, an 8 x 8 synthesis
/// (4 x 4 tiles), four patches.
inline std::string flakePaint(const std::vector<std::string>& extra = {})
{
    std::vector<std::string> chunks { headChunk(2, 3), metaChunk(8, 8, 4, "<Root/>"), brdfChunk(),
        sampleChunk(), synthChunk(4, 4), patchChunk(4, 2), interpolationChunk() };
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    return cpacFile(chunks);
}

} // namespace MIRAVEL::legacy::test
