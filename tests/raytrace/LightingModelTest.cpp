// Lighting-model files: what is taken, what is refused, and that a refusal changes nothing.
#include "core/raytrace/LightingModel.h"
#include "core/raytrace/RayTraceEngine.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <fstream>

namespace {

// Fills the buffer row by row, left to right, with channels 0, 1, 2 in turn, the byte order that
// LCT_RGB at 8 bits expects. An encoder error is recorded as a test failure, but the function
// still returns, since EXPECT_EQ does not stop it.
std::vector<unsigned char> encodeRgb(unsigned width, unsigned height, unsigned char (*pixel)(unsigned, unsigned, int))
{
    std::vector<unsigned char> rgb;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(pixel(x, y, c));
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, rgb, width, height, LCT_RGB, 8), 0u);
    return png;
}

// Column goes to red and row to green, so at 256 by 256 no two pixels are alike and the cast loses
// nothing; swapped axes or channels would show.
unsigned char gradient(unsigned x, unsigned y, int c)
{
    return static_cast<unsigned char>(c == 0 ? x : c == 1 ? y : 128);
}

unsigned char grey(unsigned, unsigned, int) { return 200; }

// Each test gets its own home with the model folder already made, and an engine of one worker,
// because loading a model is refused without an engine.
class LightingModelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = home_.path() + "/";
        std::filesystem::create_directories(root_ + "Lapizor/LightingModels");
        startRayTraceEngine(1);
    }
    void TearDown() override { stopRayTraceEngine(); }

    // Takes the name without its extension. Binary mode keeps the bytes as they are, and an empty
    // vector leaves a file of length zero.
    void write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(root_ + "Lapizor/LightingModels/" + name + ".png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    testing_support::TempHome home_;
    std::string root_;
};

TEST_F(LightingModelFiles, NewEngineSeesUniformLight)
{
    // ASSERT stops at the first wrong entry instead of reporting each one.
    for (const LightingEntry& e : rayTraceEngine->lightingMap->entries)
        ASSERT_TRUE(e.r == 1 && e.g == 1 && e.b == 1 && e.a == 1);
    EXPECT_EQ(currentLightingModelName(), "");
}

TEST_F(LightingModelFiles, LoadsEveryPixelChannelAsALightLevel)
{
    write("Gradient", encodeRgb(256, 256, gradient));
    ASSERT_TRUE(loadLightingModel(root_, "Gradient"));
    EXPECT_EQ(currentLightingModelName(), "Gradient");
    const LightingMap& map = *rayTraceEngine->lightingMap;
    const LightingEntry& e = map.entries[static_cast<size_t>(200 + 256 * 10)]; // column 200, row 10
    // A byte of 128 is level 1, so 200 gives 1.5625 and 10 gives 0.078125. Both are exact in a
    // float, which allows EXPECT_EQ. The file has no alpha; the entry's stays 1.
    EXPECT_EQ(e.r, 200 / 128.0f);
    EXPECT_EQ(e.g, 10 / 128.0f);
    EXPECT_EQ(e.b, 1.0f);
    EXPECT_EQ(e.a, 1.0f);
}

TEST_F(LightingModelFiles, RefusedFilesLeaveTheModelInForce)
{
    write("Good", encodeRgb(256, 256, gradient));
    ASSERT_TRUE(loadLightingModel(root_, "Good"));
    // Holding the old map keeps its address from being reused, so equal pointers below prove that
    // it was not replaced.
    const std::shared_ptr<const LightingMap> before = rayTraceEngine->lightingMap;

    const std::vector<unsigned char> good = encodeRgb(256, 256, grey);
    write("Small", encodeRgb(128, 128, grey));
    // One row too few, with the right width: a check of the width alone would pass it.
    write("Short", encodeRgb(256, 255, grey));
    const std::string text = "not a picture";
    write("Text", std::vector<unsigned char>(text.begin(), text.end()));
    write("Empty", {});
    std::vector<unsigned char> damaged = good;
    // XOR with a nonzero mask is sure to change the byte, while the length and the PNG signature
    // stay as they were.
    damaged[damaged.size() / 2] ^= 0x5A;
    write("Damaged", damaged);
    for (const char* name : {"Small", "Short", "Text", "Empty", "Damaged", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadLightingModel(root_, name));
        EXPECT_EQ(rayTraceEngine->lightingMap, before);
        EXPECT_EQ(currentLightingModelName(), "Good");
    }
}

// The folder keeps the file's own name: "Sky" is read from "Sky.PNG", and a name that only
// looks like a model's ("a.png.png") is none.
TEST_F(LightingModelFiles, AModelIsReadFromItsRealFileName)
{
    const std::vector<unsigned char> png = encodeRgb(256, 256, gradient);
    for (const char* fileName : {"Sky.PNG", "a.png.png"}) {
        // Opened directly, since write() would append ".png" to these names.
        std::ofstream out(root_ + "Lapizor/LightingModels/" + fileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const std::vector<LightingModelFile> found = findLightingModelFiles(root_ + "Lapizor/LightingModels/");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Sky");
    EXPECT_EQ(found[0].fileName, "Sky.PNG");
    EXPECT_TRUE(loadLightingModel(root_, "Sky"));
    EXPECT_EQ(currentLightingModelName(), "Sky");
    // "a.png" with ".png" added names a file that does exist, so the refusal comes from the name
    // and not from a missing file.
    EXPECT_FALSE(loadLightingModel(root_, "a.png"));
    EXPECT_FALSE(hasLightingModelName("a.png.png"));
    EXPECT_TRUE(hasLightingModelName("b.pNg"));
    EXPECT_FALSE(hasLightingModelName("png"));
}

TEST(LightingMapDecode, EveryPrefixOfAValidFileIsRefused)
{
    const std::vector<unsigned char> png = encodeRgb(256, 256, gradient);
    LightingMap map;
    ASSERT_TRUE(decodeLightingMap(png, map));
    // Tries each length up to 64, then steps that grow with it (11 bytes at 640), which keeps the
    // number of decodes low. Length 0 is included, the whole file is not.
    for (size_t length = 0; length < png.size(); length += 1 + length / 64) {
        LightingMap untouched;
        ASSERT_FALSE(decodeLightingMap(std::vector<unsigned char>(png.begin(), png.begin() + static_cast<long>(length)),
                                       untouched))
            << length;
        // The gradient's first red byte is 0, so a decode that wrote before failing would leave 0
        // here, not the default 1.
        ASSERT_EQ(untouched.entries[0].r, 1.0f);
    }
}

// A plain TEST without the fixture, so no engine is running when both functions are called.
TEST(LightingMapDecode, NoEngineMeansNoLoad)
{
    testing_support::TempHome home;
    EXPECT_FALSE(loadLightingModel(home.path() + "/", "Random"));
    EXPECT_EQ(currentLightingModelName(), "");
}

} // namespace
