/*
 * Checks the parser that turns a BRDF parameter string into a CarPaintBrdf and a
 * CarPaintColorTable. Such a string has a line with the model name and lobe count, a line with the
 * chunk count, and then the chunks, written as text in parentheses or as raw bytes. The first
 * chunk fills the BRDF and the other two fill the colour table. The tests go from the first line
 * alone, through well-formed strings of the three models, to malformed and randomly damaged ones.
 */
#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintBrdfString.h>
#include <miravel/carpaint/CarPaintColorTable.h>
#include <miravel/carpaint/CarPaintError.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

// The BRDF parameter string of a legacy car-paint file.

namespace MIRAVEL::carpaint {
namespace {

// A tabulated colour table of one step and one channel.
const std::string tableChunks = "(-1,1,1,1)\n(0.5)\n";

// Puts the least significant byte first whatever the host's byte order: 1000 = 0x3E8 becomes E8 03
// 00 00. The zero bytes are why the text has to travel as a std::string with a length and not as a
// C string.
std::string raw32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xff));
    return bytes;
}

std::string raw64(double value)
{
    std::uint64_t bits;
    // Copying the bits with memcpy avoids reading a double through an integer pointer, which the
    // language does not allow.
    std::memcpy(&bits, &value, 8);
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(char((bits >> (8 * i)) & 0xff));
    return bytes;
}

// The prefix matches regardless of case, blanks before the number are skipped and text after it is
// ignored.
TEST(CarPaintBrdfString, PrefixedCounts)
{
    struct Case {
        const char* line;
        const char* prefix;
        bool accepted;
        int count;
    };
    const Case cases[] = {
        { "carpaint(3)", "CARPAINT(", true, 3 },
        { "M.KELD.V2(  4) and more", "M.KELD.V2(", true, 4 },
        { "CARPAINT3", "CARPAINT(", false, 0 },
        { "CARPAINT(x", "CARPAINT(", false, 0 },
        { "CAR", "CARPAINT(", false, 0 },
    };
    for (const Case& c : cases) {
        // The value -7 appears in no case, so it shows that a rejected line leaves the caller's
        // count untouched.
        int count = -7;
        EXPECT_EQ(parsePrefixedCount(c.line, c.prefix, count), c.accepted) << c.line;
        EXPECT_EQ(count, c.accepted ? c.count : -7) << c.line;
    }
}

TEST(CarPaintBrdfString, TheExampleString)
{
    CarPaintBrdf brdf;
    CarPaintColorTable table;
    // The first chunk holds eta, diffuse, and then weight, roughness and F0 per lobe, so two lobes
    // need 2 + 3 * 2 = 8 numbers. The 3 on the second line counts this chunk plus the two in
    // tableChunks.
    parseCarPaintBrdf(
        "CARPAINT(2)\n3\n(1.5,0.2,0.6,0.05,0.04,0.3,0.2,0.04)\n" + tableChunks, brdf, table);
    EXPECT_EQ(brdf.model, 0u);
    EXPECT_EQ(brdf.lobeCount, 2);
    EXPECT_FLOAT_EQ(brdf.eta, 1.5f);
    EXPECT_FLOAT_EQ(brdf.diffuse, 0.2f);
    const float lobes[2][3] = { { 0.6f, 0.05f, 0.04f }, { 0.3f, 0.2f, 0.04f } };
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(brdf.lobes[k].weight, lobes[k][0]) << k;
        EXPECT_FLOAT_EQ(brdf.lobes[k].roughness, lobes[k][1]) << k;
        EXPECT_FLOAT_EQ(brdf.lobes[k].f0, lobes[k][2]) << k;
    }
    EXPECT_EQ(table.m_channels, 1);
    EXPECT_EQ(table.m_values, std::vector<float> { 0.5f });
}

TEST(CarPaintBrdfString, RawChunksAndTheOtherModels)
{
    // Model 1, a raw first chunk behind a 'T' mark and its four bytes.
    const std::string first = "T" + raw32(77) + "B" + raw32(5) + raw64(1.25) + raw64(0.5)
        + raw64(0.7) + raw64(0.1) + raw64(0.04);
    CarPaintBrdf brdf;
    CarPaintColorTable table;
    // The raw chunk states 5 doubles, which is 2 + 3 * 1 for one lobe. The value 77 after the 'T'
    // has no effect on the result, and the model name is accepted in lower case.
    parseCarPaintBrdf("m.keld.v2(1)\n3\n" + first + "\n" + tableChunks, brdf, table);
    EXPECT_EQ(brdf.model, 1u);
    EXPECT_FLOAT_EQ(brdf.eta, 1.25f);
    EXPECT_FLOAT_EQ(brdf.lobes[0].weight, 0.7f);

    // Model 2 keeps the lobe slots it had.
    parseCarPaintBrdf("M.BRAMM.V1(1)\n3\n(1.4,0.3,9,9,9)\n" + tableChunks, brdf, table);
    // The same brdf object is parsed into again. The three 9s are needed for the chunk's size but
    // are not stored, so the weight 0.7 from the previous string remains.
    EXPECT_EQ(brdf.model, 2u);
    EXPECT_FLOAT_EQ(brdf.eta, 1.4f);
    EXPECT_FLOAT_EQ(brdf.lobes[0].weight, 0.7f);
}

TEST(CarPaintBrdfString, MalformedStrings)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const std::string twoLobes = "(1.5,0.2,0.6,0.05,0.04,0.3,0.2,0.04)\n";
    // Zero lobes are legal here: the last case passes the first-chunk check with 2 + 3 * 0 = 2
    // numbers and fails on its empty table. The raw count of 1000 would need 8000 bytes where 8
    // and a newline follow. The chunk one short has 7 numbers instead of 8.
    const Case cases[] = {
        { "semicolon", "CARPAINT(2)\n3\n(1.5;0.2)\n" + tableChunks,
            "Unexpected character ; in BRDF data (chunk 0, index 1)" },
        { "no number", "CARPAINT(0)\n3\n(1.5,abc)\n" + tableChunks,
            "Error parsing BRDF chunk 0, index 1)" },
        { "unknown model", "PAINT(2)\n3\n" + twoLobes + tableChunks,
            "Cannot understand carpaint BRDF" },
        { "prefix without parenthesis", "CARPAINT 2\n3\n" + twoLobes + tableChunks,
            "Cannot understand carpaint BRDF" },
        { "six lobes", "CARPAINT(6)\n3\n" + twoLobes + tableChunks,
            "Cannot understand carpaint BRDF" },
        { "negative lobes", "CARPAINT(-1)\n3\n" + twoLobes + tableChunks,
            "Cannot understand carpaint BRDF" },
        { "two chunks", "CARPAINT(2)\n2\n" + twoLobes + "(-1,1,1,1)\n",
            "Error in BRDF parameter chunks" },
        { "three chunks announced, two given", "CARPAINT(2)\n3\n" + twoLobes + "(-1,1,1,1)",
            "Error in BRDF parameter chunks" },
        { "unknown mark", "CARPAINT(2)\n3\n[1.5]\n" + tableChunks,
            "Error in BRDF parameter chunks" },
        { "raw count beyond the text", "CARPAINT(0)\n3\nB" + raw32(1000) + raw64(1.5) + "\n",
            "Error in BRDF parameter chunks" },
        { "first chunk one short",
            "CARPAINT(2)\n3\n(1.5,0.2,0.6,0.05,0.04,0.3,0.2)\n" + tableChunks,
            "First parameter chunk of car paint BRDF has wrong size" },
        { "colour table of no values", "CARPAINT(0)\n3\n(1.5,0.2)\n(-1,1,1,1)\nB" + raw32(0),
            "Color table has incorrect size!" },
    };
    for (const Case& c : cases) {
        CarPaintBrdf brdf;
        CarPaintColorTable table;
        try {
            parseCarPaintBrdf(c.text, brdf, table);
            // Reached when nothing was thrown. ADD_FAILURE lets the loop go on to the remaining
            // cases.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
            // The colour table's own error need not belong to the CarPaintError family; the
            // parser's errors must.
            if (std::strncmp(c.message, "Color", 5) != 0) {
                EXPECT_TRUE(dynamic_cast<const CarPaintError*>(&error)) << c.what;
            }
        }
    }
}

TEST(CarPaintBrdfString, DamagedStringsFailWithErrors)
{
    // Cut or with one byte changed, a string parses or fails with a runtime
    // error (the car-paint family, or the colour table's own), never reading
    // past its end.
    const std::string whole = "CARPAINT(1)\n3\nT" + raw32(3) + "B" + raw32(5) + raw64(1.25)
        + raw64(0.5) + raw64(0.7) + raw64(0.1) + raw64(0.04) + "\n(-1,1,1,2)\n(0.5,0.25)\n";
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 random(43);
    for (int trial = 0; trial < 2000; ++trial) {
        std::string text = whole;
        // Even trials cut the text to between 0 and size - 1 bytes, so at least one byte is lost.
        // Odd trials overwrite one byte, which may hit the mark, the count or a digit.
        if (trial % 2 == 0)
            text.resize(random() % text.size());
        else
            text[random() % text.size()] = char(random() % 256);
        CarPaintBrdf brdf;
        CarPaintColorTable table;
        // Both outcomes are accepted, but an exception of another type, such as bad_alloc from a
        // huge count, escapes the handler and fails the test.
        try {
            parseCarPaintBrdf(text, brdf, table);
        } catch (const std::runtime_error&) {
        }
        // Checked after failed parses too: a parse that stops halfway must not leave a lobe count
        // larger than the number of slots.
        EXPECT_LE(brdf.lobeCount, CarPaintBrdf::maxLobes);
    }
}

} // namespace
} // namespace MIRAVEL::carpaint
