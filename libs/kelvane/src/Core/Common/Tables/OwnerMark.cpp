/*
 * Writes a short text into the lowest bits of integer table elements and reads it back. Embedding
 * and reading both seed the random generator from the seed items, then visit the carriers in one
 * fixed order and draw one key bit per carrier, so the two key sequences match. The generator is
 * shared by the whole process: another draw between seeding and the last carrier would shift the
 * key.
 */
#include "OwnerMark.h"

#include "TableEncoding.h"

#include <kelvane/Core/Common/Assorted/RandomUniform.h>
#include <kelvane/Core/Common/Tables/TableObject.h>

namespace kelvane::ownermark {

namespace {

constexpr char kMark[] = "Kelvane LUT";
constexpr int kMarkLength = sizeof(kMark) - 1;
constexpr int kMostReadBits = 160;

/// Re-seeds the process-wide generator from the seed items (a zero XOR
/// leaves the running sequence).
void seedFrom(const TableObject& table, const std::vector<int>& seedItems)
{
    // XOR does not depend on the order of the seed items, but a change to one bit in them changes
    // the seed and with it the key.
    int combined = 0;
    const int channels = table.getNumChannels();
    for (int item : seedItems)
        for (int c = 0; c < 3; ++c)
            combined ^= static_cast<int>(tableencoding::readElement(table.rawData(),
                table.getElementType(), static_cast<long long>(item) * channels + c));
    int seed = -combined;
    randomUniform(&seed);
}

int nextKeyBit()
{
    int unused = 1;
    // Bit 7 of the draw scaled to 16 bits is the key bit: a draw of 0.002 gives 131, and 131 >> 7
    // is 1.
    return (static_cast<int>(randomUniform(&unused) * 65536.0) >> 7) & 1;
}

/// Calls `visit(position, bit)` for the carrier elements in order, `bits` of them at most.
template <class Visit>
void walkCarriers(
    const TableObject& table, const std::vector<int>& carrierItems, int bits, Visit visit)
{
    const int channels = table.getNumChannels();
    int bit = 0;
    for (int item : carrierItems)
        for (int c = 0; c < 3; ++c) {
            if (bit >= bits)
                return;
            visit(static_cast<long long>(item) * channels + c, bit++);
        }
}

} // namespace

bool canCarry(const TableObject& table)
{
    return table.hasStorage() && table.getGridSize(0) >= 11 && table.getNumChannels() >= 3
        && (table.getElementType() == UCharType || table.getElementType() == UShortType);
}

void embed(
    TableObject& table, const std::vector<int>& seedItems, const std::vector<int>& carrierItems)
{
    seedFrom(table, seedItems);
    const int ntype = table.getElementType();
    walkCarriers(table, carrierItems, kMarkLength * 8, [&](long long position, int bit) {
        // The lowest bit of a character goes first: bit 8 of the mark is bit 0 of 'e' (0x65),
        // which is 1.
        const int markBit = (static_cast<unsigned char>(kMark[bit / 8]) >> (bit % 8)) & 1;
        const int stored
            = static_cast<int>(tableencoding::readElement(table.rawData(), ntype, position));
        // Replacing the lowest bit moves the element by at most 1 and cannot leave its range: 200
        // with key bit 1 and mark bit 0 becomes 201.
        tableencoding::writeElement(
            table.rawData(), ntype, position, (stored & ~1) | (nextKeyBit() ^ markBit));
    });
}

void read(const TableObject& table, const std::vector<int>& seedItems,
    const std::vector<int>& carrierItems, char* mark)
{
    seedFrom(table, seedItems);
    const int ntype = table.getElementType();
    walkCarriers(table, carrierItems, kMostReadBits, [&](long long position, int bit) {
        const int stored
            = static_cast<int>(tableencoding::readElement(table.rawData(), ntype, position));
        // XOR with the same key bit undoes the embedding. Past the 88 embedded bits the result is
        // the key mixed with whatever the carriers hold.
        const int value = nextKeyBit() ^ (stored & 1);
        unsigned char& byte = reinterpret_cast<unsigned char&>(mark[bit / 8]);
        byte = static_cast<unsigned char>((byte & ~(1u << (bit % 8))) | (value << (bit % 8)));
    });
}

const char* markText()
{
    return kMark;
}
int markLength()
{
    return kMarkLength;
}

} // namespace kelvane::ownermark
