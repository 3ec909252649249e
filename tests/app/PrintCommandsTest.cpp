// What the main screen's print commands do as the program wires them: the sheet or the chart of the
// current design, at the render panel's refractive index, saved into the documents root and
// opened; when none of the ten names can be written, the error and nothing opened.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "print/DesignSheets.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "tests/support/FakeRenderPanel.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/PdfTestSupport.h"
#include "tests/support/TestPaths.h"
#include "ui/UIMessageDialog.h"

namespace {

// A render panel set to diamond, apart from the design's own index, in the panel's place among
// the views.
class DiamondPanel final : public UIControl, public testing_support::FakeRenderPanel {
public:
    explicit DiamondPanel(UIControl* listener) : UIControl(listener) { refractiveIndex = 2.417f; }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
};

class PrintCommands : public testing::Test {
protected:
    void SetUp() override
    {
        view = &screen.build([](UIControl& listener, const DesignView&) {
            auto panel = std::make_unique<DiamondPanel>(&listener);
            RenderPanelParts parts;
            parts.panel = panel.get();
            parts.control = std::move(panel);
            return parts;
        });
        const std::string path = testing_support::sourceDir() + "/tests/files/samples/smallest-square.asc";
        ASSERT_TRUE(readAscFile(*currentDesign, path.c_str(), false));
    }
    std::string layoutText(const std::string& pdf) { return print_test::pdfLayoutText(pdf); }

    testing_support::TempHome home;
    print_test::PrintFolders folders;
    testing_support::MainScreenScope screen;
    MainView* view = nullptr;
};

TEST_F(PrintCommands, EachCommandWritesItsDocumentAtThePanelsIndexAndOpensIt)
{
    struct Case {
        const char* name;
        void (*command)(MainViewParts&);
        const char* expected;   // a line only this document has
        const char* unexpected; // one it must not have
    };
    const Case cases[] = {
        {"classic", [](MainViewParts& p) { p.printDesignSheet(true); }, "Angles for R.I. = 2.417", "Facet Data"},
        {"modern", [](MainViewParts& p) { p.printDesignSheet(false); }, "Facet Data", "Angles for R.I. = "},
        {"chart", [](MainViewParts& p) { p.printSizerChart(); }, "SMALLEST SQUARE", "Angles for R.I. = "},
    };
    std::vector<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.command(mainViewParts());
        // Nothing holds the file as a viewer would: each print rewrites the first name.
        const std::string expected = folders.root().file("gem_print0.pdf");
        EXPECT_EQ(printedPdfPath, expected);
        written.push_back(expected);
        const std::string text = layoutText(expected);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text.substr(0, 600);
        EXPECT_EQ(text.find(c.unexpected), std::string::npos);
        EXPECT_FALSE(view->errorDialog->open);
    }
    EXPECT_EQ(folders.opened(written.size()), written);
}

TEST_F(PrintCommands, TenNamesThatCannotBeWrittenShowTheErrorAndOpenNothing)
{
    for (int n = 0; n < 10; ++n) // folders, not permissions: the tests may run as root
        ASSERT_EQ(mkdir(folders.root().file("gem_print" + std::to_string(n) + ".pdf").c_str(), 0755), 0);
    for (bool chart : {false, true}) {
        SCOPED_TRACE(chart ? "chart" : "sheet");
        if (chart)
            mainViewParts().printSizerChart();
        else
            mainViewParts().printDesignSheet(true);
        ASSERT_TRUE(view->errorDialog->open);
        EXPECT_STREQ(view->errorDialog->title, "Error");
        EXPECT_STREQ(view->errorDialog->message, "Could not save file");
        EXPECT_EQ(std::string(view->errorDialog->secondLine),
                  folders.root().file("gem_print0.pdf") + " ... gem_print9.pdf");
        view->errorDialog->close();
    }
    EXPECT_TRUE(folders.nothingOpened());
}

} // namespace
