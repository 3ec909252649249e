// The Linux layer: clock arithmetic, event translation, registry file, documents folders, shell
// requests (with a stand-in xdg-open on PATH) and unattended message boxes.
#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/DocumentsRoot.h"
#include "platform/MessageBox.h"
#include "platform/PlatformEvent.h"
#include "platform/Registry.h"
#include "platform/ShellRequests.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a caller may poll for a file that another
// process has yet to create.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Multiplying the ticks by 1000000 before dividing would leave 64 bits: ten hours of nanoseconds
// are 3.6e13 ticks, and the product 3.6e19 is above the limit of about 9.2e18. The expected values
// therefore treat whole seconds and the remainder apart.
TEST(Clock, MicrosecondsNeverOverflow)
{
    // Results round down: 1999 ticks of a nanosecond clock give 1, and the last row's remainder of
    // 3579544 out of 3579545 gives 999999, not one more second.
    const struct {
        int64_t ticks, frequency, micros;
    } cases[] = {
        {0, 1000000000, 0},
        {1999, 1000000000, 1},
        {int64_t(36000) * 1000000000, 1000000000, int64_t(36000) * 1000000},                 // ten hours of ns
        {int64_t(100) * 24 * 3600 * 10000000, 10000000, int64_t(100) * 24 * 3600 * 1000000}, // 100 days at 10 MHz
        {INT64_MAX, 1000000000, INT64_MAX / 1000000000 * 1000000 + (INT64_MAX % 1000000000) / 1000},
        {3579545 * int64_t(7200) + 3579544, 3579545, int64_t(7200) * 1000000 + 999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(ticksToMicroseconds(c.ticks, c.frequency), c.micros);
    }
    // A frequency of zero gives 0 instead of a division by zero.
    EXPECT_EQ(ticksToMicroseconds(5, 0), 0);
}

TEST(Clock, CounterAdvances)
{
    const int64_t f = readClockFrequency();
    const int64_t a = readClockCounter();
    sleepMicroseconds(2000);
    const int64_t b = readClockCounter();
    EXPECT_GT(f, 0);
    // Only the lower bound is checked, because a loaded machine may sleep much longer than asked.
    EXPECT_GE(ticksToMicroseconds(b - a, f), 2000);
}

// Fields not set here stay zero, the timestamp included. The fixed position (12, 34) is what the
// translated event is checked for.
SDL_Event mouseButton(Uint32 type, Uint32 which, Uint8 button)
{
    SDL_Event ev {};
    ev.type = type;
    ev.button.which = which;
    ev.button.button = button;
    ev.button.x = 12;
    ev.button.y = 34;
    return ev;
}

TEST(EventTranslation, MouseEventsMadeFromTouchAreDropped)
{
    EXPECT_EQ(translateSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT)).kind,
              PlatformEventKind::None);
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(translateSdlEvent(motion).kind, PlatformEventKind::None);
    // A right press is dropped even from a real mouse, so both the device and the button decide.
    EXPECT_EQ(translateSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT)).kind, PlatformEventKind::None);
    const PlatformEvent down = translateSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT));
    EXPECT_EQ(down.kind, PlatformEventKind::MouseDown);
    EXPECT_EQ(down.x, 12);
    EXPECT_EQ(down.y, 34);
    EXPECT_EQ(translateSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT)).kind, PlatformEventKind::MouseUp);
}

TEST(EventTranslation, EveryEventKeepsItsStampAndItsAgeIsNeverNegative)
{
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT);
    down.common.timestamp = 123456;
    EXPECT_EQ(translateSdlEvent(down).timestampMs, 123456u);
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.common.timestamp = 77;
    EXPECT_EQ(translateSdlEvent(key).timestampMs, 77u);

    PlatformEvent e;
    // A default PlatformEvent counts as unstamped, and its age is 0 rather than the whole running
    // time.
    EXPECT_EQ(platformEventAgeSeconds(e), 0) << "no stamp: the event is as old as now";
    // The tick may be below the age early in a run: the stamp then lies before the wrap.
    e.timestampMs = platformTicksMs() - 250;
    // The age is at least the 250 ms subtracted above. The upper bound leaves 100 ms for the time
    // that passes between the two tick readings.
    const double age = platformEventAgeSeconds(e);
    EXPECT_GE(age, 0.25);
    EXPECT_LT(age, 0.35);
    // Plain unsigned subtraction would turn a stamp 5000 ms ahead into an age of about 49 days, so
    // this case has to be caught and give 0.
    e.timestampMs = platformTicksMs() + 5000;
    EXPECT_EQ(platformEventAgeSeconds(e), 0) << "a stamp ahead of the tick";
}

TEST(EventTranslation, WindowCloseAndQuitTakeTheOneClosePath)
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translateSdlEvent(quit).kind, PlatformEventKind::Close);
    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(translateSdlEvent(close).kind, PlatformEventKind::Close);
    SDL_Event lost = close;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(translateSdlEvent(lost).kind, PlatformEventKind::FocusLost);
    SDL_Event minimised = close;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // Minimising has no kind of its own: it arrives as a resize to width 0, which code handling
    // Resized must expect.
    const PlatformEvent m = translateSdlEvent(minimised);
    EXPECT_EQ(m.kind, PlatformEventKind::Resized);
    EXPECT_EQ(m.width, 0);
}

// Every window event has a kind, so that the loop's frame log names what asked for each frame.
TEST(EventTranslation, EachWindowEventOfTheWindowSystemHasItsKind)
{
    // Moved, restored and take-focus share WindowChanged; the other rows have a kind each.
    const struct {
        SDL_WindowEventID event;
        PlatformEventKind kind;
    } cases[] = {
        {SDL_WINDOWEVENT_ENTER, PlatformEventKind::PointerEntered},
        {SDL_WINDOWEVENT_LEAVE, PlatformEventKind::PointerLeft},
        {SDL_WINDOWEVENT_FOCUS_GAINED, PlatformEventKind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, PlatformEventKind::FocusLost},
        {SDL_WINDOWEVENT_EXPOSED, PlatformEventKind::Exposed},
        {SDL_WINDOWEVENT_SHOWN, PlatformEventKind::Shown},
        {SDL_WINDOWEVENT_HIDDEN, PlatformEventKind::Hidden},
        {SDL_WINDOWEVENT_MOVED, PlatformEventKind::WindowChanged},
        {SDL_WINDOWEVENT_RESTORED, PlatformEventKind::WindowChanged},
        {SDL_WINDOWEVENT_TAKE_FOCUS, PlatformEventKind::WindowChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.event));
        SDL_Event ev {};
        ev.type = SDL_WINDOWEVENT;
        // SDL keeps the window event id in a single byte, while the table holds the enum.
        ev.window.event = Uint8(c.event);
        EXPECT_EQ(translateSdlEvent(ev).kind, c.kind);
    }
}

TEST(EventTranslation, WheelDeltaIs120PerStepAwayFromTheUser)
{
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    // The amount is taken from preciseY: the whole-step field y stays 0 in these events, so
    // reading it would give a delta of 0.
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.mouseX = 5;
    wheel.wheel.mouseY = 6;
    PlatformEvent e = translateSdlEvent(wheel);
    EXPECT_EQ(e.kind, PlatformEventKind::Wheel);
    EXPECT_EQ(e.wheelDelta, 120);
    EXPECT_EQ(e.x, 5);
    // A fine-grained wheel sends parts of a step: a third of 120 is 40.
    wheel.wheel.preciseY = 1.0f / 3.0f;
    EXPECT_EQ(translateSdlEvent(wheel).wheelDelta, 40);
    // With the flipped direction SDL reports the values with the opposite sign, so the same third
    // of a step must come out as -40.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(translateSdlEvent(wheel).wheelDelta, -40);
}

TEST(EventTranslation, KeysCarryVirtualKeyScancodeRepeatAndModifiers)
{
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    // SDL names the key by its lowercase letter, while the virtual key is the uppercase 'S' (83).
    // The scancode passes through unchanged.
    key.key.keysym.sym = SDLK_s;
    key.key.keysym.scancode = SDL_SCANCODE_S;
    // The left Ctrl key alone is enough to set ctrl, and it must not set alt.
    key.key.keysym.mod = KMOD_LCTRL;
    key.key.repeat = 1;
    PlatformEvent e = translateSdlEvent(key);
    EXPECT_EQ(e.kind, PlatformEventKind::KeyDown);
    EXPECT_EQ(e.virtualKey, 'S');
    EXPECT_EQ(e.scancode, int(SDL_SCANCODE_S));
    EXPECT_TRUE(e.repeat);
    EXPECT_TRUE(e.ctrl);
    EXPECT_FALSE(e.alt);
    key.type = SDL_KEYUP;
    EXPECT_EQ(translateSdlEvent(key).kind, PlatformEventKind::KeyUp);
}

TEST(EventTranslation, VirtualKeyNumbers)
{
    // Letters map to their uppercase codes and top-row digits to their ASCII codes. Keypad digits
    // stay distinct from those, at 96 to 105, but both Enter keys give 13. Caps Lock gives 0, the
    // result for a key without a number here.
    const struct {
        SDL_Keycode sym;
        int v;
    } cases[] = {{SDLK_a, 65},      {SDLK_z, 90},      {SDLK_0, 48},        {SDLK_9, 57},        {SDLK_LSHIFT, 16},
                 {SDLK_RCTRL, 17},  {SDLK_LALT, 18},   {SDLK_PAGEUP, 33},   {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},
                 {SDLK_HOME, 36},   {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},
                 {SDLK_INSERT, 45}, {SDLK_DELETE, 46}, {SDLK_F1, 112},      {SDLK_F12, 123},     {SDLK_BACKSPACE, 8},
                 {SDLK_TAB, 9},     {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},   {SDLK_KP_0, 96},
                 {SDLK_KP_9, 105},  {SDLK_CAPSLOCK, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(virtualKeyFromSdl(c.sym), c.v);
    }
}

TEST(EventTranslation, TextGivesItsFirstCodePoint)
{
    EXPECT_EQ(firstCodePoint("a"), uint32_t('a'));
    // Two bytes are joined by their payload bits: 0xCE gives 0x0E, shifted left by 6 to 0x380, and
    // 0xB1 adds 0x31, which makes 0x3B1. The x after them must be ignored.
    EXPECT_EQ(firstCodePoint("\xCE\xB1x"), 0x3B1u); // Greek alpha
    EXPECT_EQ(firstCodePoint("\xE2\x82\xAC"), 0x20ACu);
    EXPECT_EQ(firstCodePoint("\xF0\x9F\x98\x80"), 0x1F600u);
    EXPECT_EQ(firstCodePoint("\xCE"), 0xFFFDu); // cut sequence
    // The byte 0xFF can't begin a UTF-8 sequence, so it gives the replacement character like the
    // cut sequence above.
    EXPECT_EQ(firstCodePoint("\xFF"), 0xFFFDu);
    // Empty text gives 0, which keeps "no character" apart from "unreadable character".
    EXPECT_EQ(firstCodePoint(""), 0u);
}

TEST(Registry, ValuesLiveInTheConfigFolderInTheSettingsLineFormat)
{
    testing_support::TempHome home;
    EXPECT_EQ(registryFilePath(), home.path() + "/.config/Morvantic/Lapizor/registry");
    // A name that was never written reads as an empty string, not as an error.
    EXPECT_EQ(readRegistryString("RootPath"), "");
    ASSERT_TRUE(writeRegistryString("AppLocation", "/opt/lapizor/bin/lapizor"));
    ASSERT_TRUE(writeRegistryString("RootPath", "/home/me/My Documents/"));
    // The second write of a name replaces its value; the text compared below holds a single
    // AppLocation line.
    ASSERT_TRUE(writeRegistryString("AppLocation", "/usr/bin/lapizor"));
    // Names are looked up without regard to case, though the file keeps the spelling they were
    // written with.
    EXPECT_EQ(readRegistryString("rootpath"), "/home/me/My Documents/");
    // The value is the rest of the line after the name, so the space in "My Documents" needs no
    // quotes.
    EXPECT_EQ(readAll(registryFilePath()), "S AppLocation /usr/bin/lapizor\nS RootPath /home/me/My Documents/\n");
}

// Every start writes AppLocation: the same value again leaves the file as it is (no new file is
// put in its place), another value replaces it.
TEST(Registry, TheValueAlreadyStoredIsNotWrittenAgain)
{
    testing_support::TempHome home;
    ASSERT_TRUE(writeRegistryString("AppLocation", "/opt/lapizor/bin/lapizor"));
    // The inode number tells a file left alone from a new one put in its place. Rewriting the old
    // file in place would keep the number, and the last comparison would then fail.
    struct stat before { };
    ASSERT_EQ(::stat(registryFilePath().c_str(), &before), 0);
    ASSERT_TRUE(writeRegistryString("AppLocation", "/opt/lapizor/bin/lapizor"));
    struct stat again { };
    ASSERT_EQ(::stat(registryFilePath().c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, before.st_ino) << "the same value: the file stays";
    ASSERT_TRUE(writeRegistryString("AppLocation", "/usr/bin/lapizor"));
    struct stat changed { };
    ASSERT_EQ(::stat(registryFilePath().c_str(), &changed), 0);
    EXPECT_NE(changed.st_ino, before.st_ino) << "another value: a new file in its place";
    EXPECT_EQ(readRegistryString("AppLocation"), "/usr/bin/lapizor");
}

TEST(Registry, WithoutXdgConfigHomeItIsUnderDotConfig)
{
    testing_support::TempHome home;
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(registryFilePath(), home.path() + "/.config/Morvantic/Lapizor/registry");
    // A relative path is treated as if the variable were unset; the XDG rules accept absolute
    // paths only.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(registryFilePath(), home.path() + "/.config/Morvantic/Lapizor/registry");
}

TEST(DocumentsRoot, TrailingSlashAndFolders)
{
    testing_support::TempDir dir;
    // A separator is added only where one is missing, and a closing backslash counts as one. A
    // path of 300 characters leaves the root empty rather than cut short, since a cut path would
    // name another folder.
    const struct {
        std::string given, root;
    } cases[] = {{dir.path(), dir.path() + "/"},
                 {dir.path() + "/", dir.path() + "/"},
                 {"C:\\Docs\\", "C:\\Docs\\"},
                 {"", ""},
                 {std::string(300, 'x'), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        setDocumentsRoot(c.given);
        EXPECT_EQ(std::string(documentsRoot), c.root);
    }
    ASSERT_TRUE(setDocumentsRoot(dir.path() + "/nested/docs"));
    // Nothing here has made "nested" or "docs", so the call must create the parents as well.
    ASSERT_TRUE(createDocumentsFolders());
    ASSERT_TRUE(createDocumentsFolders()) << "existing folders are no error";
    for (const char* f : {"Lapizor", "Lapizor/Designs", "Lapizor/LightingModels", "Lapizor/Animations"})
        EXPECT_TRUE(fs::is_directory(dir.path() + "/nested/docs/" + f)) << f;
    EXPECT_EQ(documentsPath("config"), dir.path() + "/nested/docs/Lapizor/config");
    // A file where a folder should be is reported.
    std::ofstream(dir.file("blocker")) << "x";
    setDocumentsRoot(dir.file("blocker"));
    EXPECT_FALSE(createDocumentsFolders());
    // The root is a global, so it is emptied to keep this test's temporary folder out of the tests
    // that follow.
    documentsRoot[0] = 0;
}

TEST(ShellRequests, TakenOneAtATimeInTheirOrder)
{
    // All bits are set at once, so the order of the polls comes from pollShellRequest alone:
    // tutorials, manual, then update page, the reverse of how they are written here.
    shellRequests = SHELL_OPEN_UPDATE_PAGE | SHELL_OPEN_MANUAL | SHELL_OPEN_TUTORIALS | 0x4;
    EXPECT_EQ(pollShellRequest(), uint32_t(SHELL_OPEN_TUTORIALS));
    EXPECT_EQ(pollShellRequest(), uint32_t(SHELL_OPEN_MANUAL));
    EXPECT_EQ(pollShellRequest(), uint32_t(SHELL_OPEN_UPDATE_PAGE));
    EXPECT_EQ(pollShellRequest(), 0u) << "unknown bits are never handed out";
    // Clears whatever the polls may have left in the global, the unknown bit included.
    shellRequests = 0;
}

TEST(ShellRequests, OpenTheirTargetWithXdgOpenAsOneArgument)
{
    testing_support::TempDir dir;
    const std::string log = dir.file("opened.txt");
    const std::string fake = dir.file("xdg-open");
    std::ofstream(fake) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
    // Without the execute permission the search along PATH would pass over this script.
    fs::permissions(fake, fs::perms::owner_all);
    // Copied into a string at once, because setenv may invalidate the pointer that getenv returns.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() + ":" + savedPath).c_str(), 1);
    // The folder name holds spaces, a semicolon and a command substitution, all of which a shell
    // would act on if the path went through one.
    setDocumentsRoot(dir.path() + "/my docs; $(rm -rf x)");

    handleShellRequest(SHELL_OPEN_MANUAL);
    handleShellRequest(SHELL_OPEN_TUTORIALS);
    handleShellRequest(0x4);
    std::string opened;
    // The openings may finish after handleShellRequest has returned, and in either order. The log
    // is therefore polled, and the checks below search it for each line instead of comparing the
    // whole text.
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            opened = readAll(log);
            return std::count(opened.begin(), opened.end(), '\n') >= 2;
        },
        "two openings"));
    setenv("PATH", savedPath.c_str(), 1);
    documentsRoot[0] = 0;
    EXPECT_NE(opened.find("1|" + dir.path() + "/my docs; $(rm -rf x)/Lapizor/User Manual.pdf\n"), std::string::npos)
        << opened;
    EXPECT_NE(opened.find(std::string("1|") + TUTORIALS_PAGE_URL + "\n"), std::string::npos) << opened;
    // Exactly two lines: the request 0x4 must not have opened anything.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2);
}

TEST(MessageBox, UnattendedPrintsOnStandardErrorWithoutWaiting)
{
    setenv(UNATTENDED_ENV, "1", 1);
    // Capturing has to start before the call, and it is ended before the comparison so that a
    // failure report is not swallowed.
    testing::internal::CaptureStderr();
    showMessageBox("Can't find app documents directory,\nplease re-install Lapizor.", "Error", MESSAGE_BOX_ERROR);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv(UNATTENDED_ENV);
    // The title comes first, then a colon and the text with its own line break kept, then one
    // closing line break.
    EXPECT_EQ(err, "Error: Can't find app documents directory,\nplease re-install Lapizor.\n");
}

} // namespace
