/*
 * Exercises Region as a set of pixels built from rectangles whose right and bottom edges are
 * exclusive. A table pairs short build steps with an expected area and bounds, and one loop checks
 * these against Area, Bounds and a pixel count made through Contains. A second test compares
 * regions that were put together from different pieces.
 */
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

TEST(RegionTest, OperationsKeepRectanglesDisjoint)
{
    const struct {
        const char* name;
        void (*build)(Region&);
        long long area;
        CRect bounds;
    } cases[] = {
        {"hole",
         [](Region& r) {
             // 100 pixels less the 3 x 3 hole leave 91; the bounds stay, as the hole touches no
             // edge.
             r.Add({0, 0, 10, 10});
             r.Subtract({3, 3, 6, 6});
         },
         91,
         {0, 0, 10, 10}},
        {"overlapping union",
         [](Region& r) {
             r.Add({0, 0, 10, 10});
             r.Add({5, 5, 15, 15});
         },
         175,
         {0, 0, 15, 15}},
        {"same twice",
         [](Region& r) {
             r.Add({0, 0, 4, 4});
             r.Add({0, 0, 4, 4});
         },
         16,
         {0, 0, 4, 4}},
        {"intersect",
         [](Region& r) {
             r.Add({0, 0, 10, 10});
             r.Intersect(CRect{5, -5, 20, 5});
         },
         25,
         {5, 0, 10, 5}},
        {"intersect regions",
         [](Region& r) {
             // The regions share only {8, 8, 10, 10} and {0, 0, 2, 2}, 4 + 4 = 8 pixels, yet the
             // bounds still span both corners.
             r.Add({0, 0, 10, 10});
             Region other({8, 8, 12, 12});
             other.Add({0, 0, 2, 2});
             r.Intersect(other);
         },
         8,
         {0, 0, 10, 10}},
        {"subtract all",
         [](Region& r) {
             r.Add({0, 0, 10, 10});
             r.Subtract({-1, -1, 11, 11});
         },
         0,
         {}},
        {"empty rect ignored",
         [](Region& r) {
             r.Add({5, 5, 5, 9});
         },
         0,
         {}},
        {"offset",
         [](Region& r) {
             r.Add({0, 0, 2, 2});
             r.Offset(3, -1);
         },
         4,
         {3, -1, 5, 1}},
    };
    for (const auto& c : cases) {
        Region r;
        c.build(r);
        EXPECT_EQ(r.Area(), c.area) << c.name;
        EXPECT_EQ(r.Bounds(), c.bounds) << c.name;
        // Disjoint: the area of the parts equals the pixels covered.
        long long covered = 0;
        // The window from -5 to 19 has to enclose the bounds of each case, or covered pixels go
        // uncounted.
        for (int y = -5; y < 20; ++y)
            for (int x = -5; x < 20; ++x)
                covered += r.Contains({x, y});
        EXPECT_EQ(covered, c.area) << c.name;
    }
}

TEST(RegionTest, SameAreaIgnoresHowItIsSplit)
{
    Region a({0, 0, 10, 4});
    Region b({0, 0, 5, 4});
    b.Add({5, 0, 10, 4});
    EXPECT_TRUE(a.SameArea(b));
    b.Subtract({9, 3, 10, 4});
    EXPECT_FALSE(a.SameArea(b));
    EXPECT_TRUE(a.Intersects({9, 3, 20, 20}));
    // Starts at the exclusive right edge of a, so no pixel is shared.
    EXPECT_FALSE(a.Intersects({10, 0, 20, 20}));
}
