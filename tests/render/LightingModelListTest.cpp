// The lighting-model list: the folder scan (names, real file names, order, what is refused),
// the built-in models written into an empty folder, and their pictures, read by our decoder
// and by ImageMagick.
#include "render/LightingModelList.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/raytrace/RayTraceEngine.h"
#include "render/BuiltinLightingModels.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestPaths.h"
#include "ui/UIPropertyList.h"

namespace {

// A valid picture of one colour, so that only size, name and file type decide whether it is
// listed, and each entry of a loaded map has the same value.
std::vector<unsigned char> solidPng(unsigned width, unsigned height, unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> rgb;
    for (unsigned i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {r, g, b});
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, rgb, width, height, LCT_RGB, 8), 0u);
    return png;
}

// An empty vector makes a file of zero length. The stream closes on return, so the file is written
// out before a scan looks at it.
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because directory iteration has no fixed order. Folders and pipes are included, so two
// listings can be compared to see whether a call added or removed something.
std::vector<std::string> folderListing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOf(const UIPropertyList& list)
{
    std::vector<std::string> names;
    for (const PropertyListEntry& entry : list.entries)
        names.push_back(entry.text);
    return names;
}

// Each test gets a new fixture, hence its own temporary home, an empty list and no models. The
// paths end in a slash because file names are simply appended to them.
class LightingModelFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = home_.path() + "/";
        folder_ = root_ + "Lapizor/LightingModels/";
        std::filesystem::create_directories(folder_);
    }

    testing_support::TempHome home_;
    std::string root_, folder_;
    UIPropertyList list_ {nullptr, "Lighting Model"};
    std::vector<LightingModelFile> models_;
};

TEST_F(LightingModelFolder, AnEmptyFolderGetsTheFourBuiltInsAndSelectsRandom)
{
    // The result is the index of the selected entry in the sorted list: Random comes last of the
    // four, at 3.
    EXPECT_EQ(setUpLightingModels(folder_, list_, models_), 3);
    EXPECT_EQ(list_.selectedIndex, 3);
    const std::vector<std::string> names = {"Angle Rings", "Cosine", "Isometric", "Random"};
    EXPECT_EQ(namesOf(list_), names);
    ASSERT_EQ(models_.size(), 4u);
    EXPECT_EQ(models_[0].fileName, "Angle Rings.png");
    EXPECT_EQ(folderListing(folder_),
              (std::vector<std::string> {"Angle Rings.png", "Cosine.png", "Isometric.png", "Random.png"}));
    for (const BuiltinLightingModel& model : BUILTIN_LIGHTING_MODELS) {
        SCOPED_TRACE(model.fileName);
        std::ifstream in(folder_ + model.fileName, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The files must hold the built-in bytes unchanged, not merely decode to the same picture.
        EXPECT_EQ(bytes, std::vector<unsigned char>(model.bytes, model.bytes + model.size));
    }
}

TEST_F(LightingModelFolder, OnlyModelsAreListedEachWithItsRealFileName)
{
    // The only file here that qualifies: the ending matches in capitals too. The others fail by a
    // doubled ending, a size other than 256 x 256, content that is no PNG, a wrong ending, or
    // being a folder or pipe.
    writeBytes(folder_ + "Sky.PNG", solidPng(256, 256, 0, 0, 255));
    writeBytes(folder_ + "a.png.png", solidPng(256, 256, 9, 9, 9));
    writeBytes(folder_ + "short.png", solidPng(256, 255, 9, 9, 9));
    writeBytes(folder_ + "small.png", solidPng(128, 128, 9, 9, 9));
    // At 50 characters it is longer than the 33 bytes of a PNG header, so it must be refused for
    // its content and not for its length.
    const std::string text = "not a picture at all, but long enough for a header";
    writeBytes(folder_ + "x.png", std::vector<unsigned char>(text.begin(), text.end()));
    writeBytes(folder_ + "empty.png", {});
    writeBytes(folder_ + "Sky.jpg", solidPng(256, 256, 9, 9, 9));
    std::filesystem::create_directories(folder_ + "folder.png");
    ASSERT_EQ(mkfifo((folder_ + "pipe.png").c_str(), 0600), 0); // opening it would wait for ever
    // Taken before the call to show that one usable model is enough to keep the built-ins from
    // being written.
    const std::vector<std::string> before = folderListing(folder_);

    EXPECT_EQ(setUpLightingModels(folder_, list_, models_), 0);
    EXPECT_EQ(namesOf(list_), std::vector<std::string> {"Sky"});
    ASSERT_EQ(models_.size(), 1u);
    EXPECT_EQ(models_[0].fileName, "Sky.PNG");
    EXPECT_EQ(folderListing(folder_), before);

    // The engine has to run before a model is loaded, since the loaded map is read back through
    // rayTraceEngine.
    startRayTraceEngine(1);
    EXPECT_TRUE(loadLightingModelFile(root_, models_[0].name, models_[0].fileName));
    EXPECT_EQ(currentLightingModelName(), "Sky");
    const LightingEntry blue = rayTraceEngine->lightingMap->entries[1000];
    EXPECT_EQ(blue.r, 0.0f);
    // Colour bytes are divided by 128, so 255 becomes 1.992 and grey 128 would be exactly 1.
    EXPECT_EQ(blue.b, 255 / 128.0f);
    // A design file's or the settings' name finds the file too.
    writeBytes(folder_ + "Dim.png", solidPng(256, 256, 64, 64, 64));
    // This file was written after the scan and is not in models_, so loading by name has to look
    // in the folder itself.
    EXPECT_TRUE(loadLightingModel(root_, "Dim"));
    // Case is ignored in the search, but the current name is then the file's own spelling, "Sky".
    EXPECT_TRUE(loadLightingModel(root_, "sky"));
    EXPECT_EQ(currentLightingModelName(), "Sky");
    // Loading by name refuses what the scan refused: the doubled ending and the picture 255 pixels
    // high.
    EXPECT_FALSE(loadLightingModel(root_, "a.png"));
    EXPECT_FALSE(loadLightingModel(root_, "short"));
    stopRayTraceEngine();
}

TEST_F(LightingModelFolder, ModelsAreSortedWithoutRegardToCase)
{
    for (const char* name : {"b.png", "C.PNG", "a.png", "A.png", "Zeta.Png"})
        writeBytes(folder_ + name, solidPng(256, 256, 1, 2, 3));
    EXPECT_TRUE(scanLightingModels(folder_, list_, models_));
    // Plain byte order would give A, C, Zeta, a, b. Names that differ only in case have the
    // capital first, so the order does not depend on how the folder is read.
    EXPECT_EQ(namesOf(list_), (std::vector<std::string> {"A", "a", "b", "C", "Zeta"}));
    // The models keep the same order as the list entries, so one index serves both.
    EXPECT_EQ(models_[4].fileName, "Zeta.Png");
}

TEST_F(LightingModelFolder, OnlyTheHeaderIsRead)
{
    std::vector<unsigned char> damaged = solidPng(256, 256, 1, 2, 3);
    // Signature 8, chunk length 4, type 4, IHDR data 13 and checksum 4 make 33 bytes. The first 40
    // hold the whole header but not the whole picture, and that is enough to be listed; being
    // listed therefore does not mean that a file decodes.
    damaged.resize(40);
    writeBytes(folder_ + "cut.png", damaged);
    damaged.resize(32); // one byte short of the IHDR chunk's checksum
    writeBytes(folder_ + "shorter.png", damaged);
    EXPECT_TRUE(scanLightingModels(folder_, list_, models_));
    EXPECT_EQ(namesOf(list_), std::vector<std::string> {"cut"});
}

TEST_F(LightingModelFolder, AMissingFolderListsNothing)
{
    // A folder that cannot be found is reported by the return value, with the list left empty.
    EXPECT_FALSE(scanLightingModels(folder_ + "none/", list_, models_));
    EXPECT_TRUE(list_.entries.empty());
}

// --------------------------------------------------------------------------------------------
// The built-in pictures

struct DecodedModel {
    std::vector<unsigned char> rgb;
    // The default is not the palette type, so a model that was never decoded fails the
    // indexed-colour test.
    LodePNGColorType colorType = LCT_RGB;
    unsigned bitDepth = 0;
    size_t paletteSize = 0;

    // Rows of 256 pixels with 3 bytes each: (1, 2) starts at (2 * 256 + 1) * 3 = 1539. The
    // coordinates are not checked and must be 0..255; the pointer is valid only as long as the
    // model's rgb is.
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * 256 + size_t(x)) * 3]; }
};

DecodedModel decodeBuiltin(const char* fileName)
{
    DecodedModel out;
    for (const BuiltinLightingModel& model : BUILTIN_LIGHTING_MODELS) {
        if (std::string(model.fileName) != fileName)
            continue;
        lodepng::State state;
        // Asks for RGB pixels whatever the file stores, while info_png still reports the stored
        // colour type, depth and palette.
        state.info_raw.colortype = LCT_RGB;
        unsigned width = 0, height = 0;
        std::vector<unsigned char> png(model.bytes, model.bytes + model.size);
        EXPECT_EQ(lodepng::decode(out.rgb, width, height, state, png), 0u);
        EXPECT_EQ(width, 256u);
        EXPECT_EQ(height, 256u);
        out.colorType = state.info_png.color.colortype;
        out.bitDepth = state.info_png.color.bitdepth;
        out.paletteSize = state.info_png.color.palettesize;
    }
    // Also catches a name that matches no built-in model, which would leave the pixels empty.
    EXPECT_EQ(out.rgb.size(), 256u * 256u * 3u) << fileName;
    return out;
}

// Distance of the pixel's centre from the picture's centre, with 1 at the rim. The centre lies
// between pixels 127 and 128, so (128, 128) has 0.0055, not 0; the corner (0, 0) has 1.409.
double radiusOf(int x, int y) { return std::hypot(x + 0.5 - 128, y + 0.5 - 128) / 128; }

bool isGrey(const unsigned char* p) { return p[0] == p[1] && p[1] == p[2]; }

TEST(BuiltinLightingModels, AreIndexedColour)
{
    for (const char* name : {"Random.png", "Isometric.png", "Cosine.png", "Angle Rings.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeBuiltin(name).colorType, LCT_PALETTE);
    }
}

TEST(BuiltinLightingModels, IsometricIsGrey128EverywhereInOneBit)
{
    const DecodedModel model = decodeBuiltin("Isometric.png");
    EXPECT_EQ(model.bitDepth, 1u);
    EXPECT_EQ(model.paletteSize, 1u);
    EXPECT_TRUE(std::all_of(model.rgb.begin(), model.rgb.end(), [](unsigned char v) { return v == 128; }));
}

TEST(BuiltinLightingModels, AngleRingsHaveTheirColoursOutwards)
{
    const DecodedModel model = decodeBuiltin("Angle Rings.png");
    struct Probe {
        int x, y;
        unsigned char r, g, b;
    };
    // In steps outwards the radii are 0.10, 0.39, 0.59 and 0.89, one for each ring, then the
    // corners beyond the rim. The last probe, straight down at 0.41, must match the second: rings,
    // not stripes.
    const Probe probes[] = {{140, 127, 128, 0, 0},   {178, 127, 0, 128, 128}, {203, 127, 128, 128, 0},
                            {241, 127, 128, 0, 128}, {0, 0, 128, 128, 128},   {255, 255, 128, 128, 128},
                            {128, 128, 128, 0, 0},   {127, 180, 0, 128, 128}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(model.at(p.x, p.y)[0], p.r);
        EXPECT_EQ(model.at(p.x, p.y)[1], p.g);
        EXPECT_EQ(model.at(p.x, p.y)[2], p.b);
    }
}

TEST(BuiltinLightingModels, CosineFallsToZeroAtTheRimAndNeverRisesOutwards)
{
    const DecodedModel model = decodeBuiltin("Cosine.png");
    std::vector<std::pair<double, int>> byRadius;
    std::set<int> levels;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Assertions that stop the test are used inside the pixel loops, so a wrong picture
            // gives one message instead of thousands.
            ASSERT_TRUE(isGrey(model.at(x, y)));
            const int v = model.at(x, y)[0];
            const double r = radiusOf(x, y);
            if (r >= 1) {
                ASSERT_EQ(v, 0) << x << ", " << y;
            } else {
                // The level falls in a straight line with the radius, in steps. The tolerance
                // covers them: at the centre the line gives 127.3 and the picture holds 122.
                ASSERT_NEAR(v, 128 * (1 - r), 6.5) << x << ", " << y;
            }
            byRadius.emplace_back(r, v);
            levels.insert(v);
        }
    std::sort(byRadius.begin(), byRadius.end());
    // Pixels at an equal radius, such as mirror images about the centre, are not compared with
    // each other; only a step to a larger radius must not brighten.
    for (size_t i = 1; i < byRadius.size(); ++i)
        if (byRadius[i].first > byRadius[i - 1].first) {
            ASSERT_LE(byRadius[i].second, byRadius[i - 1].second) << "at r " << byRadius[i].first;
        }
    EXPECT_EQ(levels.size(), 40u);
    EXPECT_EQ(model.at(128, 128)[0], 122);
}

TEST(BuiltinLightingModels, RandomIsGreyPatchesOf62LevelsWithAMeanNear67)
{
    const DecodedModel model = decodeBuiltin("Random.png");
    std::set<int> levels;
    double sum = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            ASSERT_TRUE(isGrey(model.at(x, y)));
            levels.insert(model.at(x, y)[0]);
            sum += model.at(x, y)[0];
        }
    EXPECT_EQ(levels.size(), 62u);
    EXPECT_EQ(*levels.begin(), 2);
    EXPECT_EQ(*levels.rbegin(), 254);
    EXPECT_NEAR(sum / (256 * 256), 67, 3);
    // Patches, not noise: most neighbours share their level.
    int same = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 1; x < 256; ++x)
            same += model.at(x, y)[0] == model.at(x - 1, y)[0];
    // There are 256 * 255 = 65280 pairs of neighbours in the rows, and more than 52224 must match.
    // Independent pixels spread evenly over 62 levels would match in about one pair of 62.
    EXPECT_GT(same, 255 * 256 * 8 / 10);
}

// --------------------------------------------------------------------------------------------
// The same pictures as ImageMagick reads them

// The standard output of a program run with an argument vector; empty when it did not run or
// failed.
std::string outputOf(const std::vector<std::string>& arguments)
{
    const testing_support::ToolResult result = testing_support::runTool(arguments);
    // A failed tool gives an empty string, which then fails the caller's comparison.
    return result.ok() ? result.out : std::string();
}

std::string pixelFormat(int x, int y)
{
    const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    // ImageMagick gives channels as 0..1, so each is scaled to 255 and rounded by adding 0.5
    // before the cut. The space at the end separates probes, which is why expected strings end in
    // one.
    return "%[fx:int(255*" + p + ".r+0.5)],%[fx:int(255*" + p + ".g+0.5)],%[fx:int(255*" + p + ".b+0.5)] ";
}

TEST(BuiltinLightingModels, ImageMagickReadsTheWrittenFiles)
{
    testing_support::TempDir folder;
    ASSERT_TRUE(writeBuiltinLightingModels(folder.path() + "/"));
    const auto file = [&](const char* name) { return folder.file(name); };
    // Width, height, colour type and bit depth as stored in the file, and the number of different
    // colours. Colour type 3 is PNG's indexed colour.
    const std::string header = "%w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] %k";

    EXPECT_EQ(outputOf({"identify", "-format", header + " %[fx:minima*255] %[fx:maxima*255]", file("Isometric.png")}),
              "256 256 3 1 1 128 128");
    EXPECT_EQ(outputOf({"convert", file("Angle Rings.png"), "-format",
                        header + " " + pixelFormat(140, 127) + pixelFormat(178, 127) + pixelFormat(203, 127) +
                            pixelFormat(241, 127) + pixelFormat(0, 0),
                        "info:"}),
              "256 256 3 8 33 128,0,0 0,128,128 128,128,0 128,0,128 128,128,128 ");
    // The pixel (128, 0) is just inside the rim, at radius 0.996, and is already 0.
    EXPECT_EQ(outputOf({"convert", file("Cosine.png"), "-format",
                        header + " " + pixelFormat(128, 128) + pixelFormat(0, 0) + pixelFormat(128, 0), "info:"}),
              "256 256 3 8 40 122,122,122 0,0,0 0,0,0 ");
    const std::string random =
        outputOf({"convert", file("Random.png"), "-format",
                  header + " %[fx:minima*255] %[fx:maxima*255] %[fx:int(mean*255+0.5)] %[type]", "info:"});
    // The fixed part "256 256 3 8 62 2 254 " is 21 characters long, so the mean starts at index 21
    // and atoi stops at the space after it. The mean is compared apart because it has a tolerance.
    EXPECT_EQ(random.substr(0, 21), "256 256 3 8 62 2 254 ");
    const int mean = std::atoi(random.substr(21).c_str());
    EXPECT_NEAR(mean, 67, 3) << random;
    EXPECT_NE(random.find("Grayscale"), std::string::npos) << random;
}

} // namespace
