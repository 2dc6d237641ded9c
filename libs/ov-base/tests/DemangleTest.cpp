/*
 * Checks that ov::typeName spells types as source code does, with the namespaces of a class
 * written out.
 */
#include <ov/base/Demangle.h>

#include <gtest/gtest.h>

#include <string>

namespace ov::testing_names {
struct Sample { };
} // namespace ov::testing_names

TEST(Demangle, GivesReadableNames)
{
    EXPECT_EQ(ov::typeName<float>(), "float");
    EXPECT_EQ(ov::typeName<unsigned long>(), "unsigned long");
    EXPECT_EQ(ov::typeName<ov::testing_names::Sample>(), "ov::testing_names::Sample");
}
