/*
 * Pins the C exports of a colour table with 267 named centroids in 19 categories. Numbers count
 * from 1, and the checks fix how numbers outside the table are clamped to its ends. Names,
 * categories and Lab values are read by number first; Lab values are then fed back into the
 * nearest-centroid lookup, which must lead to the same colour.
 */
#include <kelvane/KelvaneC.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CentroidExports, CountsNamesAndClamping)
{
    EXPECT_EQ(KVCentroidGetCount(), 267);
    EXPECT_EQ(KVCentroidGetCategoryCount(), 19);
    EXPECT_STREQ(KVCentroidGetName(1), "Vivid Pink");
    // Numbers below 1 read as 1, and 268 reads as 267, so a name comes back for either side of the
    // range.
    EXPECT_STREQ(KVCentroidGetName(0), "Vivid Pink");
    EXPECT_STREQ(KVCentroidGetName(-40), "Vivid Pink");
    EXPECT_STREQ(KVCentroidGetName(267), "Black");
    EXPECT_STREQ(KVCentroidGetName(268), "Black");
    EXPECT_STREQ(KVCentroidGetName(115), "Vivid Yellowish Green");
    EXPECT_STREQ(KVCentroidGetName(116), "Vivid Yellow Green");
    EXPECT_STREQ(KVCentroidGetName(129), "Dark Grayish Olive Green");
    EXPECT_STREQ(KVCentroidGetCategoryName(19), "White/Gray/Black");
    EXPECT_STREQ(KVCentroidGetCategoryName(20), "White/Gray/Black");
    EXPECT_STREQ(KVCentroidGetCategoryName(0), "Red/Pink");
    // 114 and 115 lie on either side of a category boundary, which an off-by-one in the mapping
    // would move.
    EXPECT_EQ(KVCentroidGetCategory(115), 8);
    EXPECT_EQ(KVCentroidGetCategory(114), 7);
    EXPECT_EQ(KVCentroidGetCategory(1), 1);
    EXPECT_EQ(KVCentroidGetCategory(263), 19);
    // Compares addresses, not values: number 0 must answer the very row that number 1 does.
    EXPECT_EQ(KVCentroidGetLab(0), KVCentroidGetLab(1));
}

struct TellingRow {
    int number;
    const char* name;
    double lab[3];
};

// The published CIELAB values of the table's telling rows.
const TellingRow kTellingRows[] = {
    { 1, "Vivid Pink", { 80.656948, 27.535981, 8.233154 } },
    { 2, "Strong Pink", { 69.936889, 33.51935, 10.716169 } },
    { 55, "Strong Brown", { 36.077783, 21.312236, 35.411656 } },
    { 115, "Vivid Yellowish Green", { 60.091986, -53.191649, 36.780674 } },
    { 116, "Vivid Yellow Green", { 68.837101, -34.127292, 69.784579 } },
    { 194, "Very Purplish Blue", { 21.652104, 30.216827, -46.424485 } },
    { 263, "White", { 95.79318, -0.149145, -0.607211 } },
    { 264, "Light Gray", { 74.781681, -0.197234, 1.635499 } },
    { 265, "Medium Gray", { 55.092693, -0.389614, 1.070596 } },
    { 266, "Dark Gray", { 36.145851, 0.002365, -0.004679 } },
    { 267, "Black", { 13.227911, 0.001325, -0.002622 } },
};

TEST(CentroidExports, TellingRowsToSixDecimals)
{
    for (const TellingRow& row : kTellingRows) {
        EXPECT_STREQ(KVCentroidGetName(row.number), row.name);
        const double* lab = KVCentroidGetLab(row.number);
        ASSERT_NE(lab, nullptr);
        // 5e-7 is half a unit in the sixth decimal.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(lab[c], row.lab[c], 5e-7) << row.number << " " << c;
    }
}

TEST(CentroidExports, NearestCentroid)
{
    const double white[3] = { 95.79318, -0.149145, -0.607211 };
    EXPECT_EQ(KVCentroidGetForLab(white), 263);
    // Black sits on the a* and b* boundaries, so octant 0 finds it.
    const double origin[3] = { 0.0, 0.0, 0.0 };
    EXPECT_EQ(KVCentroidGetForLab(origin), 267);
    // -1 lies outside 1 to 267, so it can't be mistaken for a centroid.
    EXPECT_EQ(KVCentroidGetForLab(nullptr), -1);
    // Every centroid lies in its own octant's list: its own value finds a
    // centroid at distance 0 (the lowest-numbered of equal ones).
    for (int n = 1; n <= 267; ++n) {
        const double* lab = KVCentroidGetLab(n);
        const int found = KVCentroidGetForLab(lab);
        // The range is checked before found is used, because KVCentroidGetLab clamps: a 0 would
        // silently read row 1.
        ASSERT_GE(found, 1) << n;
        ASSERT_LE(found, n) << n;
        const double* other = KVCentroidGetLab(found);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(other[c], lab[c]) << n;
    }
}

} // namespace
