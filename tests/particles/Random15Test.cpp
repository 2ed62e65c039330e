// The tracer's random source: the fixed sequence every run starts with.
#include <gtest/gtest.h>

#include "Random15.h"

TEST(Random15Test, FreshGeneratorStartsWithTheKnownDraws)
{
    Random15 generator;
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724})
        EXPECT_EQ(generator.Next(), expected);
}

TEST(Random15Test, DrawsStayWithinFifteenBits)
{
    Random15 generator;
    generator.state = 0xFFFFFFFFu;  // any state: the top bit of the draw is masked off
    for (int i = 0; i < 1000; ++i) {
        const int draw = generator.Next();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
}
