/*
 * Turns printed PDFs into things a test can compare, by two routes. Poppler's tools yield placed
 * words, laid-out text and a grey picture of the first page, while a small reader walks the raw
 * content streams for lines, rectangles, fills and texts. LonePage makes a one-page document to
 * draw on and passes its saved file to that reader. PrintFolders swaps the documents root and puts
 * a recording xdg-open first in PATH, and LogLines redirects the debug log; both change state of
 * the whole process and put it back when they end.
 */
#include "tests/support/PdfTestSupport.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/settings/DebugLog.h"
#include "platform/DocumentsRoot.h"
#include "platform/ShellOpen.h"
#include "tests/support/RunTool.h"
#include "tests/support/WaitFor.h"

namespace print_test {

const char* const OCT_ASC = "GemCad 5.0\ng 80 0.0\ny 4 n\nI 1.760\nH Octahedron test\n"
                            "a -45.000000 1.00000000 80 20 40 60 n P1 G Cut to centre\n"
                            "a 45.000000 1.00000000 80 20 40 60 n C1\n";

std::unique_ptr<Design> designFromAsc(const std::string& text)
{
    auto design = std::make_unique<Design>();
    if (!readAscBuffer(*design, text.c_str(), text.size(), false))
        return nullptr;
    return design;
}

// A tool that cannot start fails the test and gives an empty string; one that exits with an error
// also fails it, but its output is still returned. Both failures are non-fatal, so callers go on
// and must cope with empty text.
std::string toolOutput(const std::vector<std::string>& argv)
{
    const testing_support::ToolResult result = testing_support::runTool(argv);
    if (!result.started) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return "";
    }
    EXPECT_EQ(result.exitStatus, 0) << argv[0] << " failed: " << result.err;
    return result.out;
}

namespace {

// The key takes in the equals sign and the opening quote, so a name matches only where a value
// follows. A missing attribute gives an empty string, which the caller's atof turns into 0.
std::string attribute(const std::string& line, const std::string& name)
{
    const std::string key = name + "=\"";
    const size_t start = line.find(key);
    if (start == std::string::npos)
        return "";
    const size_t end = line.find('"', start + key.size());
    return line.substr(start + key.size(), end - start - key.size());
}

std::string unescapeHtml(std::string text)
{
    // The ampersand goes last: "&amp;lt;" has to end as "&lt;", and with the ampersand undone
    // first it would go on to become "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        // Searching on from at + 1 keeps a new "&" from being matched again: "&amp;amp;" becomes
        // "&amp;" and stays so.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

} // namespace

std::vector<PdfWord> pdfWords(const std::string& pdfPath)
{
    std::istringstream html(toolOutput({"pdftotext", "-bbox", pdfPath, "-"}));
    std::vector<PdfWord> words;
    int page = 0;
    double height = 0;
    for (std::string line; std::getline(html, line);) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
            height = std::atof(attribute(line, "height").c_str());
            continue;
        }
        const size_t open = line.find("<word ");
        if (open == std::string::npos)
            continue;
        // pdftotext measures y down from the top of the page, unlike the content stream; the page
        // height lets a caller convert one to the other.
        PdfWord word;
        word.page = page;
        word.pageHeight = height;
        word.xMin = std::atof(attribute(line, "xMin").c_str());
        word.yMin = std::atof(attribute(line, "yMin").c_str());
        word.xMax = std::atof(attribute(line, "xMax").c_str());
        word.yMax = std::atof(attribute(line, "yMax").c_str());
        const size_t textStart = line.find('>', open) + 1;
        word.text = unescapeHtml(line.substr(textStart, line.find("</word>") - textStart));
        words.push_back(word);
    }
    return words;
}

std::vector<PdfWord> wordsNamed(const std::vector<PdfWord>& words, const std::string& text)
{
    std::vector<PdfWord> found;
    for (const PdfWord& word : words)
        if (word.text == text)
            found.push_back(word);
    return found;
}

std::string pdfLayoutText(const std::string& pdfPath) { return toolOutput({"pdftotext", "-layout", pdfPath, "-"}); }

GreyImage renderFirstPage(const std::string& pdfPath, const testing_support::TempDir& scratch)
{
    const std::string prefix = scratch.file("page");
    // At 72 dots an inch a pixel is one point of the page, and -singlefile keeps the page number
    // out of the file name, so the result is the prefix plus ".pgm".
    toolOutput({"pdftoppm", "-r", "72", "-gray", "-f", "1", "-l", "1", "-singlefile", pdfPath, prefix});
    std::vector<std::uint8_t> bytes;
    GreyImage image;
    if (!lapizor_files::readWholeFile(prefix + ".pgm", bytes))
        return image;
    // "P5\n<width> <height>\n255\n" then one byte a pixel.
    std::string header(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // One whitespace byte parts the header from the pixels: in "P5\n595 792\n255\n" reading stops
    // at 14, so the pixels start at 15.
    const size_t start = size_t(in.tellg()) + 1;
    if (magic != "P5" || bytes.size() < start + size_t(image.width) * size_t(image.height))
        return GreyImage {};
    image.pixels.assign(bytes.begin() + long(start), bytes.end());
    return image;
}

// ---- Content streams ----

namespace {

struct Token {
    enum Kind { NUMBER, NAME, STRING, OPERATOR } kind;
    std::string text;
    double number = 0;
};

// Starts with i on the opening bracket and leaves it just past the matching one. Inner pairs are
// counted in depth and kept, so "(a(b)c)" gives "a(b)c".
std::string readLiteralString(const std::string& s, size_t& i)
{
    std::string text;
    int depth = 1;
    for (++i; i < s.size() && depth > 0; ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            if (e >= '0' && e <= '7') {
                int value = 0, digits = 0;
                // Up to three octal digits make one byte: \101 is 1 * 64 + 0 * 8 + 1 = 65, "A".
                // The loop ends past the last digit, hence the step back before the for loop's own
                // increment.
                while (digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') {
                    value = value * 8 + (s[i++] - '0');
                    ++digits;
                }
                --i;
                text += char(value);
            } else {
                text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
        } else if (c == '(') {
            ++depth;
            text += c;
        } else if (c == ')') {
            if (--depth > 0)
                text += c;
        } else {
            text += c;
        }
    }
    return text;
}

// Moves i as readLiteralString does. Characters that are not hex digits are skipped, so "<48 69>"
// gives "Hi".
std::string readHexString(const std::string& s, size_t& i)
{
    std::string digits, text;
    for (++i; i < s.size() && s[i] != '>'; ++i)
        if (std::isxdigit(static_cast<unsigned char>(s[i])))
            digits += s[i];
    ++i;
    for (size_t k = 0; k + 1 < digits.size(); k += 2)
        text += char(std::stoi(digits.substr(k, 2), nullptr, 16));
    return text;
}

std::vector<Token> tokenize(const std::string& s)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(') {
            tokens.push_back({Token::STRING, readLiteralString(s, i)});
        } else if (c == '<') {
            tokens.push_back({Token::STRING, readHexString(s, i)});
        } else {
            const size_t start = i;
            // A token ends at a space, a string's opening or a later slash, so "Td(Hi)Tj" splits
            // in three and "/F1/F2" in two. The test against start lets a name take in its own
            // slash.
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != '<' &&
                   (i == start || s[i] != '/'))
                ++i;
            Token token {Token::OPERATOR, s.substr(start, i - start)};
            if (c == '/') {
                token.kind = Token::NAME;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+') {
                token.kind = Token::NUMBER;
                token.number = std::atof(token.text.c_str());
            }
            tokens.push_back(token);
        }
    }
    return tokens;
}

// Operands come before their operator in a content stream, so the numbers and the latest string
// are held until an operator arrives, which reads its numbers from the end of the list. The
// numbers are then cleared, also after an operator not handled here. Coordinates are kept as
// written, with no transformation applied.
PageDrawing readDrawing(const std::string& stream)
{
    PageDrawing drawing;
    std::vector<double> numbers;
    std::vector<StrokedLine> pending;
    double x = 0, y = 0, lineX = 0, lineY = 0, size = 0;
    std::string text;
    for (const Token& token : tokenize(stream)) {
        if (token.kind == Token::NUMBER) {
            numbers.push_back(token.number);
            continue;
        }
        if (token.kind == Token::STRING) {
            text = token.text;
            continue;
        }
        if (token.kind == Token::NAME)
            continue;
        const std::string& op = token.text;
        const size_t n = numbers.size();
        if (op == "m" && n >= 2) {
            x = numbers[n - 2], y = numbers[n - 1];
        } else if (op == "l" && n >= 2) {
            // Lines wait in pending until a painting operator settles them: S keeps them as
            // strokes, f and n drop them.
            pending.push_back({x, y, numbers[n - 2], numbers[n - 1]});
            x = numbers[n - 2], y = numbers[n - 1];
        } else if (op == "S") {
            drawing.lines.insert(drawing.lines.end(), pending.begin(), pending.end());
            pending.clear();
        } else if (op == "f" || op == "n") {
            drawing.fills += op == "f" ? 1 : 0;
            pending.clear();
        } else if (op == "re" && n >= 4) {
            drawing.rects.push_back({numbers[n - 4], numbers[n - 3], numbers[n - 2], numbers[n - 1]});
        } else if (op == "BT") {
            lineX = lineY = 0;
        } else if (op == "Tf" && n >= 1) {
            size = numbers[n - 1];
        } else if (op == "Td" && n >= 2) {
            // Td moves from the start of the current line, not from the end of the text shown, so
            // the moves add up: 50 700 and then 0 -12 give 50, 688.
            lineX += numbers[n - 2];
            lineY += numbers[n - 1];
        } else if (op == "Tj") {
            drawing.texts.push_back({lineX, lineY, size, text});
        }
        numbers.clear();
    }
    return drawing;
}

} // namespace

// Each stream in the file gives one entry, in file order, so entries match pages only while the
// page contents are the document's only streams, and these have to be stored uncompressed.
std::vector<PageDrawing> readPageDrawings(const std::string& pdfPath)
{
    std::vector<std::uint8_t> bytes;
    std::vector<PageDrawing> pages;
    if (!lapizor_files::readWholeFile(pdfPath, bytes))
        return pages;
    const std::string file(bytes.begin(), bytes.end());
    for (size_t at = file.find("stream"); at != std::string::npos; at = file.find("stream", at)) {
        if (at >= 3 && file.compare(at - 3, 3, "end") == 0) {
            at += 6;
            continue;
        }
        size_t start = at + 6;
        while (start < file.size() && (file[start] == '\r' || file[start] == '\n'))
            ++start;
        const size_t end = file.find("endstream", start);
        if (end == std::string::npos)
            break;
        pages.push_back(readDrawing(file.substr(start, end - start)));
        at = end + 9;
    }
    return pages;
}

// ---- Documents and folders ----

LonePage::LonePage() : document_(HPDF_New(pdfErrorHandler, nullptr))
{
    // These are among PDF's standard fonts, so no font file is embedded and the page's content
    // stays the only stream, which drawing() relies on.
    printer_.regular = HPDF_GetFont(document_, "Helvetica", "WinAnsiEncoding");
    printer_.bold = HPDF_GetFont(document_, "Helvetica-Bold", "WinAnsiEncoding");
    printer_.page = HPDF_AddPage(document_);
    HPDF_Page_SetWidth(printer_.page, 595);
    HPDF_Page_SetHeight(printer_.page, 792);
}

LonePage::~LonePage() { HPDF_Free(document_); }

std::string LonePage::save(const testing_support::TempDir& folder)
{
    // Shared by all LonePage objects, so saves into one folder do not overwrite one another:
    // lone0.pdf, then lone1.pdf.
    static int serial = 0;
    const std::string path = folder.file("lone" + std::to_string(serial++) + ".pdf");
    EXPECT_EQ(HPDF_SaveToFile(document_, path.c_str()), HPDF_OK);
    return path;
}

PageDrawing LonePage::drawing(const testing_support::TempDir& folder)
{
    const std::vector<PageDrawing> pages = readPageDrawings(save(folder));
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? PageDrawing {} : pages[0];
}

namespace {

// The stub's folder lives as long as the test binary: an opener is started without waiting for it,
// so it may still be starting when its test has ended. Each test's records go to a file of its
// own, named by LAPIZOR_TEST_OPEN_LOG as the stub was started.
const std::string& stubFolder()
{
    static testing_support::TempDir folder;
    static const bool written = [] {
        const std::string stub = folder.file("xdg-open");
        std::ofstream script(stub);
        script << "#!/bin/sh\nexec 2>/dev/null\nprintf '%s\\n' \"$1\" >> \"$LAPIZOR_TEST_OPEN_LOG\"\n";
        script.close();
        return chmod(stub.c_str(), 0755) == 0;
    }();
    EXPECT_TRUE(written);
    return folder.path();
}

} // namespace

PrintFolders::PrintFolders() : savedRoot_(documentsRoot)
{
    setDocumentsRoot(root_.path());
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // The stub's folder goes first, so its xdg-open is found before the system's; the old path
    // stays behind it for pdftotext and pdftoppm.
    setenv("PATH", (stubFolder() + ":" + savedPath_).c_str(), 1);
    setenv("LAPIZOR_TEST_OPEN_LOG", stub_.file("opened.txt").c_str(), 1);
}

PrintFolders::~PrintFolders()
{
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("LAPIZOR_TEST_OPEN_LOG");
    // Copied straight into the buffer, so a root that was empty becomes empty again.
    std::strcpy(documentsRoot, savedRoot_.c_str());
}

std::vector<std::string> PrintFolders::opened(size_t count) const
{
    std::vector<std::string> paths;
    const auto read = [&] {
        paths.clear();
        std::ifstream in(stub_.file("opened.txt"));
        for (std::string line; std::getline(in, line);)
            paths.push_back(line);
        return paths.size() >= count;
    };
    EXPECT_TRUE(testing_support::waitFor(read, std::to_string(count) + " document(s) handed to xdg-open"));
    return paths;
}

::testing::AssertionResult PrintFolders::nothingOpened() const
{
    // The marker goes the way of every opening, after whatever the test did: once it is there,
    // an opening asked for before it has had its turn.
    const std::string marker = stub_.file("marker");
    if (!openWithDefaultHandler(marker))
        return ::testing::AssertionFailure() << "could not open the marker";
    // Waits for the first line only. Anything but the marker alone counts as a failure, an empty
    // list after a wait in vain included.
    const std::vector<std::string> paths = opened(1);
    if (paths == std::vector<std::string> {marker})
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "handed to xdg-open before the marker:";
    for (const std::string& path : paths)
        if (path != marker)
            failure << " " << path;
    return failure;
}

namespace {

// Guards logged, since a line may come from another thread than the test's.
std::mutex logMutex;
std::vector<std::string> logged;
// One slot for the whole process, so LogLines objects must not overlap: a second would store
// keepLine here in place of the sink to go back to.
DebugLogSink previousSink = nullptr;

void keepLine(const char* line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logged.push_back(line);
}

} // namespace

LogLines::LogLines()
{
    std::lock_guard<std::mutex> lock(logMutex);
    logged.clear();
    previousSink = setDebugLogSink(&keepLine);
}

LogLines::~LogLines() { setDebugLogSink(previousSink); }

// Gives a copy made under the lock, so a line logged meanwhile cannot disturb the caller's
// reading.
std::vector<std::string> LogLines::lines() const
{
    std::lock_guard<std::mutex> lock(logMutex);
    return logged;
}

} // namespace print_test
