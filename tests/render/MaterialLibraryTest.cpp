// The materials library: the built-in file, the written form, reading with defaults, saving a
// material, matching a loaded design, and the faults that lost a user's library.
#include "render/MaterialLibrary.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files/DesignFileSeams.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIPropertyList.h"

namespace {

// Binary mode keeps each byte as it is in the file, since the tests compare whole texts and sizes.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns and a library reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct CountingWarning : NewerVersionWarningSeam {
    void showNewerVersionWarning() override { ++shown; }
    int shown = 0;
};

// Each test has a temporary folder of its own, with one library and one list. The library touches
// the file only in loadMaterials() and saveMaterial(), so a test can put any file in place first.
class MaterialLibraryFile : public ::testing::Test {
protected:
    std::string path() const { return folder_.file("materials.xml"); }
    // A library read from `text` (nothing written when it is readable).
    void loadFrom(const std::string& text)
    {
        writeFile(path(), text);
        ASSERT_TRUE(library_.loadMaterials(list_));
    }
    // The reference points into the library's own materials, so it must not be used after a load,
    // a save or a selection that changes them. A missing name fails the test but still returns the
    // first material, so the library must not be empty.
    const Material& named(const char* name) const
    {
        for (const Material& m : library_.materials)
            if (m.name == name)
                return m;
        ADD_FAILURE() << name << " missing";
        return library_.materials.front();
    }

    // Declared before `library_`, whose initializer takes its path from this folder; members are
    // made in the order of declaration.
    testing_support::TempDir folder_;
    MaterialLibrary library_ {folder_.file("materials.xml")};
    UIPropertyList list_ {nullptr, "Material"};
};

void expectValues(const Material& m, float ri, float dispersion, float r, float g, float b, float clarity,
                  float density)
{
    // The floats are compared exactly, so an expected value has to be worked out in the same way
    // as the reader does it. The fourth colour value is 1 for each material.
    EXPECT_EQ(m.refractiveIndex, ri);
    EXPECT_EQ(m.dispersion, dispersion);
    EXPECT_EQ(m.color[0], r);
    EXPECT_EQ(m.color[1], g);
    EXPECT_EQ(m.color[2], b);
    EXPECT_EQ(m.color[3], 1.0f);
    EXPECT_EQ(m.clarity, clarity);
    EXPECT_EQ(m.density, density);
}

TEST_F(MaterialLibraryFile, AFreshFolderGetsTheBuiltInLibraryAndSelectsQuartz)
{
    ASSERT_TRUE(library_.loadMaterials(list_));
    const std::string text = readFile(path());
    EXPECT_EQ(text, builtinMaterialsText());
    EXPECT_EQ(text.size(), 2893u);
    // 27 materials and the opening and closing tags, one line each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 29);
    EXPECT_EQ(text.find(" />"), std::string::npos);
    EXPECT_EQ(text.substr(0, 52), "<Lapizor_materials>\n  <material name=\"Fluorite\" ri=\"");

    ASSERT_EQ(library_.materials.size(), 27u);
    ASSERT_EQ(list_.entries.size(), 27u);
    EXPECT_STREQ(list_.entries[26].text, "Rutile");
    const int reset = library_.resetMaterialIndex();
    ASSERT_EQ(reset, 2);
    EXPECT_EQ(library_.materials[2].name, "Quartz");
    expectValues(library_.materials[2], 1.54f, 0, 1, 1, 1, 100, 1);
    // A colour byte is read as its value times 0.003921569, about 1/255: 0xE6 is 230 and gives
    // about 0.902.
    expectValues(named("Smokey (Quartz)"), 1.54f, 0, 0xE6 * 0.003921569f, 0xE2 * 0.003921569f, 0xD6 * 0.003921569f, 100,
                 2.6f);
    // There was no earlier file to keep, so no copy may appear.
    EXPECT_FALSE(std::filesystem::exists(path() + ".bak"));
}

TEST_F(MaterialLibraryFile, DefaultWinsOverQuartzWithoutRegardToCase)
{
    // Quartz stands first and would be picked if the order alone decided. Of the two spellings of
    // "default" the earlier one wins, hence index 1 and not 2. A library with neither name gives
    // -1.
    loadFrom("<Lapizor_materials><material name=\"Quartz\"/><material name=\"DEFAULT\"/>"
             "<material name=\"Default\"/></Lapizor_materials>");
    EXPECT_EQ(library_.resetMaterialIndex(), 1);
    MaterialLibrary none(folder_.file("other.xml"));
    writeFile(folder_.file("other.xml"), "<Lapizor_materials><material name=\"Opal\"/></Lapizor_materials>");
    ASSERT_TRUE(none.loadMaterials(list_));
    EXPECT_EQ(none.resetMaterialIndex(), -1);
}

TEST_F(MaterialLibraryFile, SavingWritesTheRoundedFormAndSelectsTheSavedMaterial)
{
    ASSERT_TRUE(library_.loadMaterials(list_));
    // The saved form is not the built-in text: it has no indentation and writes the numbers anew.
    // So the expected file is built from this form and not from builtinMaterialsText().
    const std::string builtInWritten = materialsFileText(library_.materials);
    EXPECT_EQ(builtInWritten.size(), 2905u);
    EXPECT_EQ(builtInWritten.find("  "), std::string::npos);

    Material values;
    // The values are chosen to lose something in writing: 1.5449 becomes 1.54, the colour 0.5 is
    // 127.5 cut to 7F, and the clarity 99.9 is cut to 99, not rounded to 100.
    values.refractiveIndex = 1.5449f;
    values.dispersion = 0;
    values.color[0] = 1;
    values.color[1] = 0.5f;
    values.color[2] = 0;
    values.clarity = 99.9f;
    values.density = 1;
    ASSERT_TRUE(library_.saveMaterial("Test", values, list_));

    const std::string closing = "</Lapizor_materials>\n";
    const std::string line =
        "<material name=\"Test\" ri=\"1.54\" dispersion=\"0.000\" color=\"#FF7F00\" clarity=\"99\" "
        "density=\"1.00\"/>\n";
    // The new line goes in just before the closing tag, and the rest of the file must stay the
    // same byte for byte.
    EXPECT_EQ(readFile(path()), builtInWritten.substr(0, builtInWritten.size() - closing.size()) + line + closing);
    ASSERT_EQ(library_.materials.size(), 28u);
    ASSERT_EQ(list_.entries.size(), 28u);
    EXPECT_EQ(list_.selectedIndex, 27);
    EXPECT_STREQ(list_.entries[27].text, "Test");
    // The library in memory holds the values as written, not as they were passed in: 1.54 and 127
    // steps of colour, not 1.5449 and 0.5.
    expectValues(library_.materials[27], 1.54f, 0, 1, 127 * 0.003921569f, 0, 99, 1);
    // Read back rounded, the saved material no longer matches a design saved with 1.5449.
    DesignRenderInfo design;
    design.refractiveIndex = 1.5449f;
    copyText(design.material, "Test");
    design.color[1] = 0.5f;
    design.color[2] = 0;
    design.clarity = 99.9f;
    EXPECT_EQ(library_.selectDesignMaterial(design, list_), 0);
    EXPECT_STREQ(list_.entries[0].text, "(from file)");
}

TEST_F(MaterialLibraryFile, ABuiltInDesignSelectsItsMaterialAndAnyOtherGetsFromFileFirst)
{
    ASSERT_TRUE(library_.loadMaterials(list_));
    const Material& diamond = named("Diamond");
    DesignRenderInfo design;
    // Lower case on purpose: the name matches "Diamond" without regard to case, while the numbers
    // have to agree as well.
    copyText(design.material, "diamond");
    design.refractiveIndex = diamond.refractiveIndex;
    design.dispersion = diamond.dispersion;
    EXPECT_EQ(library_.selectDesignMaterial(design, list_), 24);
    EXPECT_EQ(list_.selectedIndex, 24);
    EXPECT_STREQ(list_.entries[24].text, "Diamond");
    ASSERT_EQ(library_.materials.size(), 27u);

    design.refractiveIndex = 2.41f;
    design.color[2] = 0.25f;
    // The name still matches, but the index and the blue do not, so an entry is put in front and
    // the others move up by one. `diamond` must not be used from here on, as the materials it
    // points into have moved.
    EXPECT_EQ(library_.selectDesignMaterial(design, list_), 0);
    EXPECT_EQ(list_.selectedIndex, 0);
    ASSERT_EQ(library_.materials.size(), 28u);
    ASSERT_EQ(list_.entries.size(), 28u);
    EXPECT_STREQ(list_.entries[0].text, "(from file)");
    EXPECT_STREQ(list_.entries[1].text, "Fluorite");
    expectValues(library_.materials[0], 2.41f, 0.044f, 1, 1, 0.25f, 100, 1);
    // A second such load replaces the entry instead of adding one.
    EXPECT_EQ(library_.selectDesignMaterial(design, list_), 0);
    EXPECT_EQ(library_.materials.size(), 28u);
    // The file never holds it.
    EXPECT_EQ(readFile(path()), builtinMaterialsText());
}

// The kept index named another material once "(from file)" was dropped by the save.
TEST_F(MaterialLibraryFile, ASaveAfterFromFileSelectsTheSavedMaterialByName)
{
    ASSERT_TRUE(library_.loadMaterials(list_));
    DesignRenderInfo design;
    design.refractiveIndex = 2.0f;
    library_.selectDesignMaterial(design, list_);
    ASSERT_STREQ(list_.entries[0].text, "(from file)");
    // A copy, not a reference: the save drops the entry at index 0 while these values are still
    // wanted.
    const Material values = library_.materials[0];
    ASSERT_TRUE(library_.saveMaterial("Mine", values, list_));
    // 27 built-in materials and "Mine"; the "(from file)" entry is gone, so "Fluorite" is first
    // again.
    ASSERT_EQ(list_.entries.size(), 28u);
    EXPECT_EQ(list_.selectedIndex, 27);
    EXPECT_STREQ(list_.entries[size_t(list_.selectedIndex)].text, "Mine");
    EXPECT_STREQ(list_.entries[0].text, "Fluorite");
}

TEST_F(MaterialLibraryFile, AFailedSaveLeavesLibraryListAndSelectionAsTheyWere)
{
    const std::string folder = folder_.file("gone");
    std::filesystem::create_directories(folder);
    MaterialLibrary library(folder + "/materials.xml");
    ASSERT_TRUE(library.loadMaterials(list_));
    // Neither the first nor the last entry, so a selection that was reset or moved to the new
    // material would be noticed.
    list_.selectedIndex = 5;
    // With its folder gone the file cannot be written, which makes the save fail after a good
    // load.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(library.saveMaterial("Lost", Material(), list_));
    EXPECT_EQ(library.materials.size(), 27u);
    EXPECT_EQ(list_.entries.size(), 27u);
    EXPECT_EQ(list_.selectedIndex, 5);
}

// Such a name made the file unreadable, and the next start wrote the built-ins over it.
TEST_F(MaterialLibraryFile, ANameWithMarkupCharactersSurvivesASave)
{
    ASSERT_TRUE(library_.loadMaterials(list_));
    const std::string name = "a\"&<b> 'c'\tz";
    ASSERT_TRUE(library_.saveMaterial(name, Material(), list_));
    // The apostrophe can stay, because the value stands in double quotes. The tab needs its
    // character reference, since an XML reader turns a raw tab in an attribute into a space.
    EXPECT_NE(readFile(path()).find("name=\"a&quot;&amp;&lt;b&gt; 'c'&#9;z\""), std::string::npos);

    MaterialLibrary reread(path());
    UIPropertyList list(nullptr, "Material");
    ASSERT_TRUE(reread.loadMaterials(list));
    ASSERT_EQ(reread.materials.size(), 28u);
    EXPECT_EQ(reread.materials[27].name, name);
    EXPECT_EQ(reread.materials[0].name, "Fluorite");
    // A copy is made when the file cannot be read, so its absence shows that the saved file was
    // accepted.
    EXPECT_FALSE(std::filesystem::exists(path() + ".bak"));
}

TEST_F(MaterialLibraryFile, AnUnreadableFileIsKeptAsBakBeforeTheBuiltInsAreWritten)
{
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"not XML", "<Lapizor_materials><material name=\"a\"b\"/></Lapizor_materials>"},
        {"another root", "<materials><material name=\"Mine\"/></materials>"},
        {"empty", ""},
        {"cut short", std::string(builtinMaterialsText()).substr(0, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clears what the round before left, so that the copy compared below is of this round's
        // text.
        std::filesystem::remove(path());
        std::filesystem::remove(path() + ".bak");
        MaterialLibrary library(path());
        UIPropertyList list(nullptr, "Material");
        writeFile(path(), c.text);
        ASSERT_TRUE(library.loadMaterials(list));
        EXPECT_EQ(readFile(path() + ".bak"), c.text);
        EXPECT_EQ(readFile(path()), builtinMaterialsText());
        EXPECT_EQ(library.materials.size(), 27u);
    }
}

TEST_F(MaterialLibraryFile, AFifoInPlaceOfTheFileIsMovedAsideNotWaitedOn)
{
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here. A
    // library that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
    ASSERT_TRUE(library_.loadMaterials(list_));
    EXPECT_EQ(library_.materials.size(), 27u);
    struct stat info;
    // lstat looks at the entry without opening it, where reading the copy would wait in turn.
    ASSERT_EQ(lstat((path() + ".bak").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(MaterialLibraryFile, MissingOrBadAttributesTakeTheirDefaults)
{
    loadFrom("<Lapizor_materials>\n"
             "<material/>\n"
             "<material name=\"short\" color=\"#FF00\"/>\n"
             "<material name=\"nohash\" color=\"0FF0000\"/>\n"
             "<material name=\"badhex\" color=\"#FFGG00\"/>\n"
             "<material name=\"nonfinite\" ri=\"nan\" dispersion=\"inf\" clarity=\"-inf\" density=\"NAN\"/>\n"
             "<material name=\"words\" ri=\"high\" density=\"1.5x\" color=\"#0080ff\"/>\n"
             "<other name=\"any element after the first material\" ri=\"2\"/>\n"
             "</Lapizor_materials>");
    // The first five have nothing usable and take the defaults throughout. "nohash" has seven
    // characters like a proper colour, so only the missing # gives it away.
    ASSERT_EQ(library_.materials.size(), 7u);
    EXPECT_EQ(library_.materials[0].name, "Unnamed");
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(library_.materials[i].name);
        expectValues(library_.materials[i], 1.4f, 0, 1, 1, 1, 100, 1);
    }
    // Each attribute stands on its own: "high" falls back to 1.4, while "1.5x" is read up to the x
    // as 1.5. Lower-case hex digits are accepted, and 80 is 128.
    expectValues(library_.materials[5], 1.4f, 0, 0, 128 * 0.003921569f, 1, 100, 1.5f);
    EXPECT_EQ(library_.materials[6].refractiveIndex, 2.0f);
}

TEST_F(MaterialLibraryFile, NamesAreKeptTo63BytesAndListedTo31)
{
    // The 80 bytes are cut twice: to 63 in the library and to 31 of those in the list.
    const std::string longName(80, 'x');
    loadFrom("<Lapizor_materials><material name=\"" + longName + "\"/></Lapizor_materials>");
    EXPECT_EQ(library_.materials[0].name, std::string(63, 'x'));
    EXPECT_EQ(std::string(list_.entries[0].text), std::string(31, 'x'));
}

TEST_F(MaterialLibraryFile, ANewerVersionWarnsAndIsReadAllTheSame)
{
    // Declared before the scope that installs it, so it is destroyed after that scope has ended.
    CountingWarning warning;
    testing_support::SeamScope seams;
    seams.install<NewerVersionWarningSeam>(&warning);
    // 1100 is the highest version read without a warning, so 1100 and 1101 test both sides of the
    // limit.
    for (unsigned version : {0u, 1100u, 1101u}) {
        SCOPED_TRACE(version);
        warning.shown = 0;
        MaterialLibrary library(path());
        UIPropertyList list(nullptr, "Material");
        writeFile(path(), "<Lapizor_materials version=\"" + std::to_string(version) +
                              "\"><material name=\"Opal\"/></Lapizor_materials>");
        ASSERT_TRUE(library.loadMaterials(list));
        EXPECT_EQ(warning.shown, version > 1100 ? 1 : 0);
        ASSERT_EQ(library.materials.size(), 1u);
        EXPECT_EQ(library.materials[0].name, "Opal");
    }
}

TEST(MaterialsText, EveryPrefixOfTheBuiltInLibraryIsRefused)
{
    const std::string text = builtinMaterialsText();
    // The longest prefix tried is one byte shorter than this and ends just before the final ">",
    // so even a text that lacks one character of its closing tag is refused.
    const size_t closed = text.size() - 1; // the last line feed is not needed
    for (size_t length = 0; length < closed; ++length) {
        std::vector<Material> out;
        // A value the parser would not give by itself; finding 7 afterwards shows that a refused
        // text leaves the caller's version untouched.
        unsigned version = 7;
        ASSERT_FALSE(parseMaterialsText(text.data(), length, out, version)) << length;
        ASSERT_TRUE(out.empty());
        ASSERT_EQ(version, 7u);
    }
}

TEST(MaterialsText, TheWrittenFormReadsBackAsWritten)
{
    std::vector<Material> materials;
    unsigned version = 0;
    const std::string builtIn = builtinMaterialsText();
    ASSERT_TRUE(parseMaterialsText(builtIn.data(), builtIn.size(), materials, version));
    const std::string written = materialsFileText(materials);
    std::vector<Material> reread;
    ASSERT_TRUE(parseMaterialsText(written.data(), written.size(), reread, version));
    // Writing rounds, so the first pass may lose digits. A second pass must lose nothing more, or
    // a library would drift with each save.
    EXPECT_EQ(materialsFileText(reread), written);
    ASSERT_EQ(reread.size(), materials.size());
    for (size_t i = 0; i < reread.size(); ++i) {
        SCOPED_TRACE(materials[i].name);
        EXPECT_EQ(reread[i].name, materials[i].name);
        // Colours are cut to bytes in writing, so the value read back must not fall below its
        // step: 127 * 0.003921569 lies a hair above 127/255 and is cut to 127 again.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(reread[i].color[c], materials[i].color[c]);
        EXPECT_EQ(reread[i].density, materials[i].density);
    }
}

} // namespace
