#include <ov/color/CIEData.h>

#include <gtest/gtest.h>

TEST(CIEData, Placeholder) { EXPECT_EQ(ov::getCIEXYZ_1931().wavelengths.size(), 95); }
