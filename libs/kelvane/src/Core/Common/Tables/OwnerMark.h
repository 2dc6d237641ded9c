#pragma once

// The owner mark of integer Lab and CMYK tables: the bits of a short text,
// each XORed with a key bit drawn from `randomUniform` seeded by the table's
// own seed items, in the least significant bit of the carrier items'
// channels 0 to 2.

#include <vector>

namespace kelvane {
class TableObject;
}

namespace kelvane::ownermark {

/// Whether `table` can carry a mark: at least 11 points on axis 0, three
/// channels, UChar or UShort storage.
bool canCarry(const TableObject& table);

/// Embeds the mark; the carriers must not overlap the seed items.
void embed(
    TableObject& table, const std::vector<int>& seedItems, const std::vector<int>& carrierItems);

/// Reads up to 160 bits into `mark` (at least 20 bytes), leaving the other
/// bits of its bytes.
void read(const TableObject& table, const std::vector<int>& seedItems,
    const std::vector<int>& carrierItems, char* mark);

/// The text embedded (11 bytes, no terminator is embedded).
const char* markText();
int markLength();

} // namespace kelvane::ownermark
