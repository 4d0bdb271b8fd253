// A model file's colour: none until given, channels of 0 to 255, and channels
// set one by one as the AMF reader does, starting from opaque black.
#include "model/ModelColor.h"

#include <gtest/gtest.h>

namespace {

struct Channels {
    bool valid;
    int red, green, blue, alpha;
};

void expectChannels(const ModelColor& c, Channels want)
{
    EXPECT_EQ(c.isValid(), want.valid);
    EXPECT_EQ(c.red(), want.red);
    EXPECT_EQ(c.green(), want.green);
    EXPECT_EQ(c.blue(), want.blue);
    EXPECT_EQ(c.alpha(), want.alpha);
}

TEST(ModelColor, NoneUntilGiven)
{
    expectChannels(ModelColor(), {false, 0, 0, 0, 255});
    expectChannels(ModelColor(10, 200, 30), {true, 10, 200, 30, 255});
    expectChannels(ModelColor(255, 255, 255, 0), {true, 255, 255, 255, 0});
    // A channel out of range gives no colour at all.
    expectChannels(ModelColor(256, 0, 0), {false, 0, 0, 0, 255});
    expectChannels(ModelColor(0, -1, 0), {false, 0, 0, 0, 255});
    expectChannels(ModelColor(0, 0, 0, 300), {false, 0, 0, 0, 255});
}

TEST(ModelColor, ChannelsSetOneByOne)
{
    ModelColor c;
    c.setGreen(127);
    expectChannels(c, {true, 0, 127, 0, 255});
    c.setRed(400); // clamped
    c.setBlue(-5);
    expectChannels(c, {true, 255, 127, 0, 255});
    ModelColor faded(1, 2, 3, 4);
    faded.setRed(9);
    expectChannels(faded, {true, 9, 2, 3, 4});
}

TEST(ModelColor, FractionsAndEquality)
{
    const ModelColor c(127, 64, 1);
    EXPECT_EQ(c.redF(), 127 / 255.0);
    EXPECT_EQ(c.greenF(), 64 / 255.0);
    EXPECT_EQ(c.blueF(), 1 / 255.0);
    EXPECT_EQ(ModelColor(), ModelColor());
    EXPECT_EQ(ModelColor(256, 0, 0), ModelColor());
    EXPECT_NE(ModelColor(0, 0, 0), ModelColor());
    EXPECT_NE(ModelColor(0, 0, 0, 255), ModelColor(0, 0, 0, 254));
}

} // namespace
