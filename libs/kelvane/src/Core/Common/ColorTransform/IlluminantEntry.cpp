/*
 * Maps the numbers 0 to 15 to illuminant definitions through a table of kind and temperature.
 */
#include <kelvane/Core/Common/ColorTransform/IlluminantEntry.h>

namespace kelvane {

namespace {

struct EntryRecipe {
    int kind;
    double temperature;
};

constexpr EntryRecipe recipes[16] = { { 1, 5003 }, { 1, 5503 }, { 1, 6504 }, { 1, 7504 },
    { 3, 2856 }, { 2, 3200 }, { 6, 0 }, { 7, 0 }, { 8, 0 }, { 9, 0 }, { 13, 0 }, { 14, 0 },
    { 15, 0 }, { 16, 0 }, { 17, 0 }, { 18, 0 } };

} // namespace

IlluminantEntry::IlluminantEntry()
{
    initDaylightD50(m_definition);
}

// A number outside the table, such as -1 or 16, yields the default D50 entry. Working on a fresh
// entry keeps old content of the output from showing through.
IlluminantEntry& makePredefinedIlluminant(IlluminantEntry& out, int number)
{
    IlluminantEntry entry;
    if (number >= 0 && number < 16)
        entry.m_definition.setIlluminant(recipes[number].kind, recipes[number].temperature);
    out = entry;
    return out;
}

} // namespace kelvane
