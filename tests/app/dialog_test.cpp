// Setup dialog: the compiled-in template, the dialog procedure against it (clicks, keys, the
// settings it fills), the button and group rules of the dialog record, and the dialog on a
// private X server driven by real key presses.
#include "app/dialog.h"

#include "app/settings.h"
#include "content/dialog_template.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A fresh dialog record on the real template, settings as before the dialog.
static void openSetup(PlatformDialog* dialog)
{
    // The dialog procedure writes its choices into the global settings, so they are reset first;
    // otherwise values from an earlier case could pass for this one's.
    settings = Settings{};
    platformDialogOpen(dialog, &setupDialogTemplate, zintSetupDialogProc);
}

static void expectSettings(int fullscreen, int width, int height, int captureWidth,
                           int captureHeight, int vsync, int loopMusic, int fsaa)
{
    EXPECT_EQ(settings.fullscreen, fullscreen);
    EXPECT_EQ(settings.screenWidth, width);
    EXPECT_EQ(settings.screenHeight, height);
    EXPECT_EQ(settings.captureWidth, captureWidth);
    EXPECT_EQ(settings.captureHeight, captureHeight);
    EXPECT_EQ(settings.vsync, vsync);
    EXPECT_EQ(settings.loopMusic, loopMusic);
    EXPECT_EQ(settings.fsaa, fsaa);
    // No choice in the dialog fills these two, so they must still hold the 0 that Settings{} gives
    // them, whatever was clicked.
    EXPECT_EQ(settings.captureTexWidth, 0);
    EXPECT_EQ(settings.captureTexHeight, 0);
}

// These are the values of Settings{}. The vsync of 0 is what tells an exit from a run: Run with
// nothing clicked stores 1, because the VSync box starts checked, while all the other values would
// be the same.
static void expectUntouched()
{
    expectSettings(1, 640, 480, 512, 256, 0, 0, 0);
}

// ---- the template --------------------------------------------------------------------------

TEST(SetupDialogTemplate, IsTheSmallZintBox)
{
    const DialogTemplate& t = setupDialogTemplate;
    EXPECT_STREQ(t.caption, "ZINT");
    EXPECT_STREQ(t.font, "Verdana");
    EXPECT_EQ(t.fontSize, 8);
    EXPECT_EQ(t.style, 0x80C80A40u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.width, 77);
    EXPECT_EQ(t.height, 135);
}

TEST(SetupDialogTemplate, HasTheTenControlsInTabOrder)
{
    // The order of the rows is part of the check, as Tab and the arrow keys walk the controls in
    // it. Run comes first, so one Tab from it lands on 1003 and the next on 2, the radio buttons
    // and the group box between them being no tab stops. Moving a row changes what the key tests
    // below expect.
    const DialogControl expected[] = {
        {1000, "Run", 0x50018001, 7, 113, 30, 15},
        {1003, "Fullscreen", 0x50010003, 15, 53, 48, 10},
        {1004, "640x480", 0x50000009, 15, 18, 47, 10},
        {1005, "800x600", 0x50000009, 15, 29, 47, 10},
        {1006, "1024x768", 0x50000009, 15, 40, 51, 10},
        {-1, "Display mode", 0x50008007, 7, 5, 63, 104},
        {2, "Exit", 0x50018000, 40, 113, 30, 15},
        {1007, "Loop", 0x50010003, 15, 66, 48, 10},
        {1008, "VSync", 0x50010003, 15, 78, 48, 10},
        {1009, "FSAA", 0x50010003, 15, 91, 48, 10},
    };
    // The loop indexes the template by the length of the expected table, so a template with fewer
    // controls has to stop the test here rather than be read past its end.
    ASSERT_EQ(setupDialogTemplate.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        const DialogControl& c = setupDialogTemplate.controls[i];
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_STREQ(c.text, expected[i].text);
        EXPECT_EQ(c.style, expected[i].style);
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.width, expected[i].width);
        EXPECT_EQ(c.height, expected[i].height);
    }
}

// ---- the procedure -------------------------------------------------------------------------

TEST(SetupDialog, StartsWithFullscreen640x480AndVSync)
{
    const struct {
        int id;
        int state;
    } cases[] = {
        {1003, BST_CHECKED},   {1004, BST_CHECKED},   {1005, BST_UNCHECKED},
        {1006, BST_UNCHECKED}, {1007, BST_UNCHECKED}, {1008, BST_CHECKED},
        {1009, BST_UNCHECKED},
    };
    PlatformDialog dialog;
    openSetup(&dialog);
    // Nothing has been clicked, so these states come from opening the dialog alone. VSync is
    // checked although Settings{} holds 0 for it: the boxes do not mirror the settings.
    for (const auto& c : cases) EXPECT_EQ(platformDialogIsChecked(&dialog, c.id), c.state) << c.id;
    EXPECT_FALSE(dialog.ended);
}

TEST(SetupDialog, RunUntouchedGivesTheDefaults)
{
    PlatformDialog dialog;
    openSetup(&dialog);
    platformDialogClick(&dialog, 1000);
    // The result means something only once the dialog has ended, hence the assertion before it is
    // read.
    ASSERT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 1);
    expectSettings(1, 640, 480, 512, 256, 1, 0, 0);
    // Ended is ended: a late Escape does not turn Run into Exit.
    platformDialogKey(&dialog, DIALOG_KEY_ESCAPE);
    EXPECT_EQ(dialog.result, 1);
}

TEST(SetupDialog, EachChoiceIsReadBack)
{
    // Each row is the clicks in order and then what Run must store. In these rows each capture
    // side is the greatest power of two not above the screen's: 800x600 gives 512x512, and
    // 1024x768 gives 1024x512. Clicking 1003 twice shows that a check box toggles back.
    const struct {
        std::vector<int> clicks;
        int fullscreen, width, height, captureWidth, captureHeight, vsync, loopMusic, fsaa;
    } cases[] = {
        // Away from 640x480 and back, so that this case changes something too.
        {{1006, 1004}, 1, 640, 480, 512, 256, 1, 0, 0},
        {{1005}, 1, 800, 600, 512, 512, 1, 0, 0},
        {{1006}, 1, 1024, 768, 1024, 512, 1, 0, 0},
        {{1003}, 0, 640, 480, 512, 256, 1, 0, 0},
        {{1003, 1003}, 1, 640, 480, 512, 256, 1, 0, 0},
        {{1007}, 1, 640, 480, 512, 256, 1, 1, 0},
        {{1008}, 1, 640, 480, 512, 256, 0, 0, 0},
        {{1009}, 1, 640, 480, 512, 256, 1, 0, 1},
        {{1005, 1007, 1009, 1003}, 0, 800, 600, 512, 512, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.clicks));
        // A new dialog for each row, so that no click carries over into the next.
        PlatformDialog dialog;
        openSetup(&dialog);
        for (int id : c.clicks) platformDialogClick(&dialog, id);
        int radios = 0;
        // BST_CHECKED is 1 and BST_UNCHECKED is 0, so the sum counts the checked resolutions; the
        // group rule must leave exactly one after any of these clicks.
        for (int id = 1004; id <= 1006; id++) radios += platformDialogIsChecked(&dialog, id);
        EXPECT_EQ(radios, 1);
        platformDialogClick(&dialog, 1000);
        EXPECT_EQ(dialog.result, 1);
        expectSettings(c.fullscreen, c.width, c.height, c.captureWidth, c.captureHeight, c.vsync,
                       c.loopMusic, c.fsaa);
    }
}

TEST(SetupDialog, ALaterCheckedResolutionWins)
{
    PlatformDialog dialog;
    openSetup(&dialog);
    // Checking without the group rule leaves two resolutions checked.
    platformDialogCheck(&dialog, 1006, BST_CHECKED);
    platformDialogClick(&dialog, 1000);
    // 1004 is still checked from the opening and 1006 has been added, so the procedure finds both.
    // The result must be that of 1006, with its own capture size, and not a mix of the two.
    expectSettings(1, 1024, 768, 1024, 512, 1, 0, 0);
}

TEST(SetupDialog, ExitEscapeAndCloseEndWithZeroAndLeaveTheSettings)
{
    // Exit has the control id 2, which is also the value of IDCANCEL, so the click and the direct
    // command name the same command. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    void (*const ways[])(PlatformDialog*) = {
        [](PlatformDialog* d) { platformDialogClick(d, 2); },
        [](PlatformDialog* d) { platformDialogKey(d, DIALOG_KEY_ESCAPE); },
        [](PlatformDialog* d) { platformDialogCommand(d, IDCANCEL); },
    };
    for (auto exitBy : ways) {
        PlatformDialog dialog;
        openSetup(&dialog);
        // Fullscreen, resolution and FSAA are changed before leaving, so a procedure that stored
        // the choices on the way out would show up in each of them.
        platformDialogClick(&dialog, 1003);
        platformDialogClick(&dialog, 1006);
        platformDialogClick(&dialog, 1009);
        exitBy(&dialog);
        ASSERT_TRUE(dialog.ended);
        EXPECT_EQ(dialog.result, 0);
        expectUntouched();
    }
}

TEST(SetupDialog, OtherCommandsDoNothingAndAreHandled)
{
    // The first seven are the check boxes and radio buttons, whose state is read only when Run is
    // pressed. The rest belong to no control: 1 is IDOK, which does not end this dialog because
    // Run has the id 1000, and 0xFFFF is what the group box's id of -1 leaves in a low word.
    const int ids[] = {1003, 1004, 1005, 1006, 1007, 1008, 1009, 0, 1, 999, 1001, 0xFFFF};
    PlatformDialog dialog;
    openSetup(&dialog);
    for (int id : ids) {
        EXPECT_TRUE(zintSetupDialogProc(&dialog, WM_COMMAND, uintptr_t(id), 0)) << id;
        EXPECT_FALSE(dialog.ended) << id;
    }
    expectUntouched();
}

TEST(SetupDialog, OnlyTheLowWordOfACommandCounts)
{
    PlatformDialog dialog;
    openSetup(&dialog);
    // A notification code in the high word.
    EXPECT_TRUE(zintSetupDialogProc(&dialog, WM_COMMAND, (uintptr_t(5) << 16) | 1000, 0));
    // The wParam is 5 * 65536 + 1000 = 328680. Its low 16 bits are 1000, the id of Run, so the
    // dialog ends just as it does on a plain click.
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 1);
}

TEST(SetupDialog, AnswersOnlyItsThreeMessages)
{
    // The third message answered is WM_COMMAND, which the tests above cover. WM_CLOSE is left
    // unhandled here, as closing is tested above as an IDCANCEL command.
    const struct {
        unsigned message;
        bool handled;
    } cases[] = {
        {WM_INITDIALOG, true}, {WM_DESTROY, true}, {WM_CLOSE, false},
        {WM_KEYDOWN, false},   {WM_QUIT, false},   {0, false},
    };
    PlatformDialog dialog;
    openSetup(&dialog);
    for (const auto& c : cases)
        EXPECT_EQ(zintSetupDialogProc(&dialog, c.message, 0, 0), c.handled) << c.message;
    // None of these messages may end the dialog, not even WM_DESTROY, which is handled.
    EXPECT_FALSE(dialog.ended);
}

// ---- keys on the setup dialog --------------------------------------------------------------

TEST(SetupDialogKeys, TabVisitsTheTabStopsOnlyAndWraps)
{
    PlatformDialog dialog;
    openSetup(&dialog);
    const int order[] = {1003, 2, 1007, 1008, 1009, 1000};
    // The focus is an index into the template's controls and not an id, so it is looked up there.
    // A new dialog starts on Run, at index 0.
    EXPECT_EQ(setupDialogTemplate.controls[dialog.focus].id, 1000);
    for (int id : order) {
        platformDialogKey(&dialog, DIALOG_KEY_TAB);
        EXPECT_EQ(setupDialogTemplate.controls[dialog.focus].id, id);
    }
    // The forward walk ended on Run, the last entry of the order, so going back starts one before
    // it, at index 4 (1009), and finishes on 1003.
    for (int i = 4; i >= 0; i--) {
        platformDialogKey(&dialog, DIALOG_KEY_BACKTAB);
        EXPECT_EQ(setupDialogTemplate.controls[dialog.focus].id, order[i]);
    }
}

TEST(SetupDialogKeys, ArrowsVisitEveryControlButTheGroupBoxAndPickRadios)
{
    // No style in this template has the WS_GROUP bit (0x20000), so the whole dialog is one group
    // and the arrows go all the way round. Landing on a radio button checks it: 1005 takes over
    // from 1004, then 1006 from 1005, and 1006 stays checked once the focus has moved on to the
    // buttons and check boxes.
    const struct {
        int focus;
        int radio; // the checked resolution after the step
    } steps[] = {
        {1003, 1004}, {1004, 1004}, {1005, 1005}, {1006, 1006}, {2, 1006},
        {1007, 1006}, {1008, 1006}, {1009, 1006}, {1000, 1006},
    };
    PlatformDialog dialog;
    openSetup(&dialog);
    for (const auto& s : steps) {
        platformDialogKey(&dialog, DIALOG_KEY_NEXT);
        EXPECT_EQ(setupDialogTemplate.controls[dialog.focus].id, s.focus);
        for (int radio = 1004; radio <= 1006; radio++)
            EXPECT_EQ(platformDialogIsChecked(&dialog, radio),
                      radio == s.radio ? BST_CHECKED : BST_UNCHECKED)
                << "at " << s.focus;
    }
    // The nine steps ended back on Run, the first control, so one step back has to wrap to the
    // last one.
    platformDialogKey(&dialog, DIALOG_KEY_PREVIOUS);
    EXPECT_EQ(setupDialogTemplate.controls[dialog.focus].id, 1009);
    EXPECT_FALSE(dialog.ended);
}

// The key sequences a viewer (or an end-to-end test) types.
struct KeyCase {
    const char* name;
    std::vector<DialogKey> keys;
    int result;
    // The settings expected afterwards. Rows that exit list the values of Settings{}, with vsync
    // 0.
    int fullscreen, width, height, captureWidth, captureHeight, vsync, loopMusic, fsaa;
};

// Each sequence starts with the focus on Run. Three Downs go to 1003, 1004 and 1005, which checks
// 800x600, and Enter on a radio button then presses the default button. Three Tabs go to 1003, 2
// and 1007, skipping the resolutions, so Space there switches Loop on. Enter with the focus on
// Exit presses Exit instead of the default.
static const KeyCase keyCases[] = {
    {"Enter runs", {DIALOG_KEY_ENTER}, 1, 1, 640, 480, 512, 256, 1, 0, 0},
    {"Escape exits", {DIALOG_KEY_ESCAPE}, 0, 1, 640, 480, 512, 256, 0, 0, 0},
    {"Tab Space: windowed",
     {DIALOG_KEY_TAB, DIALOG_KEY_SPACE, DIALOG_KEY_ENTER}, 1, 0, 640, 480, 512, 256, 1, 0, 0},
    {"Down x3: 800x600",
     {DIALOG_KEY_NEXT, DIALOG_KEY_NEXT, DIALOG_KEY_NEXT, DIALOG_KEY_ENTER}, 1, 1, 800, 600, 512,
     512, 1, 0, 0},
    {"Down x4: 1024x768",
     {DIALOG_KEY_NEXT, DIALOG_KEY_NEXT, DIALOG_KEY_NEXT, DIALOG_KEY_NEXT, DIALOG_KEY_ENTER}, 1, 1,
     1024, 768, 1024, 512, 1, 0, 0},
    {"Shift+Tab Space: FSAA",
     {DIALOG_KEY_BACKTAB, DIALOG_KEY_SPACE, DIALOG_KEY_ENTER}, 1, 1, 640, 480, 512, 256, 1, 0, 1},
    {"Tab x3 Space: Loop",
     {DIALOG_KEY_TAB, DIALOG_KEY_TAB, DIALOG_KEY_TAB, DIALOG_KEY_SPACE, DIALOG_KEY_ENTER}, 1, 1,
     640, 480, 512, 256, 1, 1, 0},
    {"Enter on a focused Exit exits",
     {DIALOG_KEY_TAB, DIALOG_KEY_TAB, DIALOG_KEY_ENTER}, 0, 1, 640, 480, 512, 256, 0, 0, 0},
    {"Space on Run runs", {DIALOG_KEY_SPACE}, 1, 1, 640, 480, 512, 256, 1, 0, 0},
};

TEST(SetupDialogKeys, SequencesGiveTheirSettings)
{
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.name);
        PlatformDialog dialog;
        openSetup(&dialog);
        for (DialogKey key : c.keys) platformDialogKey(&dialog, key);
        // A sequence that leaves the dialog open has stored nothing yet, so comparing the settings
        // would only add misleading failures.
        ASSERT_TRUE(dialog.ended);
        EXPECT_EQ(dialog.result, c.result);
        expectSettings(c.fullscreen, c.width, c.height, c.captureWidth, c.captureHeight, c.vsync,
                       c.loopMusic, c.fsaa);
    }
}

// ---- the dialog record's rules on a template of their own -----------------------------------

// Two radio groups split by WS_GROUP, a check box, a group box and a default button.
static const DialogControl groupedControls[] = {
    {10, "A1", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 0, 10, 10},
    {11, "A2", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 10, 10},
    {20, "B1", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 20, 10, 10},
    {IDC_STATIC, "Box", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 50, 50},
    {21, "B2", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 30, 10, 10},
    {30, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 40, 10, 10},
};
// A group runs from a control with WS_GROUP up to the next one that has it: A1 and A2, then B1,
// Box and B2, then OK. As Box lies between B1 and B2, the radio rule and the arrows have to step
// over it without taking it for the end of the group.
static const DialogTemplate groupedTemplate = {
    WS_POPUP | WS_CAPTION, 0, 0, 60, 60, "Groups", "Verdana", 8, groupedControls,
};

// The messages recordingProc has seen, as pairs of message and wParam. It outlives each test, so
// it is cleared before a dialog is opened, as opening already sends WM_INITDIALOG.
static std::vector<std::pair<unsigned, int>> received;

static bool recordingProc(PlatformDialog* dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    received.push_back({message, int(wParam)});
    if (message == WM_INITDIALOG) {
        // One radio button per group is checked from the start, so the tests can see which of them
        // a later click or arrow key clears.
        platformDialogCheck(dialog, 10, BST_CHECKED);
        platformDialogCheck(dialog, 20, BST_CHECKED);
    }
    // 7 is neither the 0 nor the 1 of the setup dialog, so finding it in the record shows that the
    // value given here is passed through unchanged.
    if (message == WM_COMMAND && wParam == 30) platformDialogEnd(dialog, 7);
    return true;
}

TEST(DialogRecord, RadioButtonsUncheckOnlyTheirOwnGroup)
{
    PlatformDialog dialog;
    received.clear();
    platformDialogOpen(&dialog, &groupedTemplate, recordingProc);
    // Checking B2 must clear B1 on the far side of the group box and leave A1 alone. The click on
    // A2 below then checks the same in the other direction.
    platformDialogClick(&dialog, 21);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 10), BST_CHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 20), BST_UNCHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 21), BST_CHECKED);
    platformDialogClick(&dialog, 11);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 10), BST_UNCHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 11), BST_CHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 21), BST_CHECKED);
}

TEST(DialogRecord, ArrowsStayInTheirGroup)
{
    PlatformDialog dialog;
    received.clear();
    platformDialogOpen(&dialog, &groupedTemplate, recordingProc);
    platformDialogKey(&dialog, DIALOG_KEY_TAB);
    // A2 is no tab stop, so Tab goes on to B1. The walk below counts from there, and a different
    // start would make each of its steps fail.
    ASSERT_EQ(groupedControls[dialog.focus].id, 20);
    // B1, box skipped, B2, back to B1: never into the first group or onto OK.
    const int expected[] = {21, 20, 21};
    for (int id : expected) {
        platformDialogKey(&dialog, DIALOG_KEY_NEXT);
        EXPECT_EQ(groupedControls[dialog.focus].id, id);
    }
    // The arrows have checked B2 and B1 in turn, but the choice in the first group must have
    // survived.
    EXPECT_EQ(platformDialogIsChecked(&dialog, 10), BST_CHECKED);
}

TEST(DialogRecord, SendsInitCommandsByLowWordAndDestroy)
{
    PlatformDialog dialog;
    received.clear();
    platformDialogOpen(&dialog, &groupedTemplate, recordingProc);
    platformDialogClick(&dialog, IDC_STATIC); // a group box sends nothing
    platformDialogClick(&dialog, 99); // nor does a control that is not there
    platformDialogClick(&dialog, 11);
    platformDialogKey(&dialog, DIALOG_KEY_ENTER); // focus on A2: the default button answers
    platformDialogKey(&dialog, DIALOG_KEY_ESCAPE); // ended: ignored
    platformDialogDestroy(&dialog);
    // The clicks on the group box and on the absent id 99 leave no entry, nor does the Escape
    // after the end. A click's notification code, BN_CLICKED, is 0, so the wParam of a command
    // here is the bare id.
    const std::vector<std::pair<unsigned, int>> expected = {
        {WM_INITDIALOG, 0}, {WM_COMMAND, 11}, {WM_COMMAND, 30}, {WM_DESTROY, 0}};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(dialog.result, 7);
}

TEST(DialogRecord, CheckSetsNothingButCheckBoxesAndRadios)
{
    PlatformDialog dialog;
    received.clear();
    platformDialogOpen(&dialog, &groupedTemplate, recordingProc);
    platformDialogCheck(&dialog, 30, BST_CHECKED);
    platformDialogCheck(&dialog, IDC_STATIC, BST_CHECKED);
    platformDialogCheck(&dialog, 99, BST_CHECKED);
    // Asking about a push button, a group box or an id that is not there answers BST_UNCHECKED
    // instead of failing.
    EXPECT_EQ(platformDialogIsChecked(&dialog, 30), BST_UNCHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, IDC_STATIC), BST_UNCHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 99), BST_UNCHECKED);
    // 10 was checked on opening, so this does change something: a radio button can be cleared
    // directly, leaving its group with none checked.
    platformDialogCheck(&dialog, 10, BST_UNCHECKED);
    EXPECT_EQ(platformDialogIsChecked(&dialog, 10), BST_UNCHECKED);
}

// ---- on a private X server -----------------------------------------------------------------

TEST(SetupDialogWithoutDisplay, FailsWithAReason)
{
    // In this style the child starts the test binary afresh instead of going on from a bare fork.
    // The environment is changed in that child only, so this process keeps its display for the
    // tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            int result = zintSetupDialog();
            fprintf(stderr, "%s\n", platformDialogFailure());
            exit(result == DIALOG_FAILED ? 3 : 4);
        },
        testing::ExitedWithCode(3),
        "Cannot show the setup dialog \\(display mode and options\\): no display \\(DISPLAY "
        "is not set\\)\\. Without a display, grobulant-render");
    // Here DISPLAY is set but names a display that cannot be opened, so the reason has to quote it
    // rather than say that none is set. The child exits with 3 for DIALOG_FAILED and 4 for any
    // other result, which tells a wrong result from a wrong message.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":4711", 1);
            unsetenv("WAYLAND_DISPLAY");
            int result = zintSetupDialog();
            fprintf(stderr, "%s\n", platformDialogFailure());
            exit(result == DIALOG_FAILED ? 3 : 4);
        },
        testing::ExitedWithCode(3), "cannot open the display \":4711\"");
}

// A private Xvfb, so that key presses reach this process's dialog and no other test's window
// (the suite runs in parallel on a shared display). No window manager: the dialog has to take
// the keyboard focus itself.
class SetupDialogOnScreen : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Returning early leaves xvfb at 0, on which SetUp skips each test instead of failing it.
        if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) return;
        // Xvfb picks a free display number itself and writes it to this pipe once it accepts
        // connections. Reading the line therefore both tells the number and waits for the server,
        // with no polling.
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The write end stays open across the exec, so its number can be handed to Xvfb as
            // text.
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", (char*)nullptr);
            // Reached only when the exec fails. _exit skips the exit handlers and stream buffers
            // the child has copied from the test program, which exit would run and flush a second
            // time.
            _exit(127);
        }
        // The parent's copy of the write end has to go, or the read below would never see the end
        // of the pipe if Xvfb died without writing a number.
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // No number means that the server did not start. The child is reaped and xvfb stays 0.
        if (number.empty()) {
            waitpid(pid, nullptr, 0);
            return;
        }
        xvfb = pid;
        const char* old = getenv("DISPLAY");
        // Copied into a string because the setenv below may invalidate what getenv returned.
        savedDisplay = old ? old : "";
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        // Besides having nothing to stop, kill with a pid of 0 would signal this process's whole
        // group, the tests included.
        if (!xvfb) return;
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        xvfb = 0;
        if (savedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", savedDisplay.c_str(), 1);
    }
    void SetUp() override
    {
        if (!xvfb) GTEST_SKIP() << "needs Xvfb and xdotool";
    }

    // Runs the dialog while another thread waits for it by name and types the keys (XTEST, to
    // whichever window has the focus, with the pointer out of the way). Should the dialog not
    // turn up or the keys get lost, Escape goes straight to this process's windows after a
    // while, so the test fails instead of hanging. *found tells whether the name turned up.
    static int runWithKeys(const std::string& keys, bool* found)
    {
        std::atomic<bool> done = false;
        *found = false;
        // The typist has to be running before the dialog opens, because zintSetupDialog keeps this
        // thread until the dialog ends. The plain bool behind found is written there and read by
        // the caller only after the join.
        std::thread typist([&] {
            *found = system("timeout 20 xdotool mousemove 0 0 search --sync --name '^ZINT$' "
                            ">/dev/null") == 0;
            if (*found) (void)!system(("xdotool key --delay 20 " + keys).c_str());
            // Up to 100 waits of 50 ms, about 5 seconds, for the dialog to end on the typed keys
            // before Escape is sent.
            for (int i = 0; i < 100 && !done; i++) usleep(50000);
            if (!done)
                (void)!system(("xdotool search --pid " + std::to_string(getpid()) +
                               " --class . key --window %@ Escape 2>/dev/null").c_str());
        });
        int result = zintSetupDialog();
        // Set before the join, so that the typist stops waiting at once and sends no Escape to a
        // dialog that has already ended.
        done = true;
        typist.join();
        return result;
    }

    static bool dialogOnScreen()
    {
        // Without --sync the search answers at once, and xdotool exits with 0 only if a window
        // matched.
        return system("xdotool search --name '^ZINT$' >/dev/null 2>&1") == 0;
    }

    static inline pid_t xvfb = 0;
    static inline std::string savedDisplay;
};

TEST_F(SetupDialogOnScreen, KeysReachTheDialogAndItLeavesTheScreen)
{
    // In the third row Tab and space switch Fullscreen off, and two Downs pass 640x480 and check
    // 800x600. In the fourth, shift+Tab goes back to FSAA and space switches it on, Up moves to
    // VSync and space switches that off, and the keypad's Enter has to count as Return.
    const struct {
        const char* keys;
        int result;
        int fullscreen, width, height, vsync, loopMusic, fsaa;
    } cases[] = {
        {"Return", 1, 1, 640, 480, 1, 0, 0},
        {"Escape", 0, 1, 640, 480, 0, 0, 0},
        {"Tab space Down Down Return", 1, 0, 800, 600, 1, 0, 0},
        {"shift+Tab space Up space KP_Enter", 1, 1, 640, 480, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // runWithKeys goes through zintSetupDialog and not openSetup, so the settings are reset
        // here.
        settings = Settings{};
        bool found;
        EXPECT_EQ(runWithKeys(c.keys, &found), c.result);
        EXPECT_TRUE(found) << "no window named ZINT";
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
        EXPECT_EQ(settings.screenWidth, c.width);
        EXPECT_EQ(settings.screenHeight, c.height);
        EXPECT_EQ(settings.vsync, c.vsync);
        EXPECT_EQ(settings.loopMusic, c.loopMusic);
        EXPECT_EQ(settings.fsaa, c.fsaa);
        // A window still on the screen would also be found by the next row's search, which would
        // then type its keys before the new dialog is up.
        EXPECT_FALSE(dialogOnScreen());
    }
}
