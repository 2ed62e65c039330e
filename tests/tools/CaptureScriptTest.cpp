// Tests of tankflow-capture's command line and input: drag scripts that parse and
// those rejected, options and their faults, and the SDL events a script pushes
// frame by frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "CaptureOptions.h"
#include "DragScript.h"
#include "InputFeed.h"

namespace {

struct DragCase {
    const char* text;
    // Sorted by frame whatever the script's order, as the "20:0:5,0:30:0" case expects.
    std::vector<Drag> drags;  // in frame order
    // Expected Steps() of each drag, matched to drags by index.
    std::vector<int> steps;
};

TEST(DragScriptTest, ParsesScriptsAndSpreadsDragsOverFrames)
{
    // The cases expect one step per ten pixels of the longer distance, rounded up, and at least
    // one: 10 gives 1, 11 gives 2, 200 gives 20, 0 gives 1. Frame 99 is the last of 100, and a
    // leading zero in "099" is accepted.
    const DragCase cases[] = {
        {"",                    {},                             {}},
        {"0:0:0",               {{0, 0, 0}},                    {1}},
        {"5:10:0",              {{5, 10, 0}},                   {1}},
        {"5:11:-3",             {{5, 11, -3}},                  {2}},
        {"7:-200:35",           {{7, -200, 35}},                {20}},
        {"20:0:5,0:30:0",       {{0, 30, 0}, {20, 0, 5}},       {3, 1}},
        {"0:30:0,3:1:1",        {{0, 30, 0}, {3, 1, 1}},        {3, 1}},
        {"099:-20000:20000",    {{99, -20000, 20000}},          {2000}},
    };
    for (const DragCase& c : cases) {
        DragScript script;
        std::string error;
        // An ASSERT inside the loop stops the whole test at the first failing case, since the
        // checks after it would index a wrong list.
        ASSERT_TRUE(script.Parse(c.text, 100, error)) << c.text << ": " << error;
        ASSERT_EQ(script.Drags(), c.drags) << c.text;
        for (std::size_t i = 0; i < c.drags.size(); ++i)
            EXPECT_EQ(script.Drags()[i].Steps(), c.steps[i]) << c.text;
    }
}

TEST(DragScriptTest, MovesFromTheCentreToTheFullDistance)
{
    const Drag drag{0, -25, 7};  // three steps
    EXPECT_EQ(drag.XAfter(0), DragStartX);
    EXPECT_EQ(drag.YAfter(0), DragStartY);
    // The expected positions fit -25·s/3 cut toward zero: step 1 gives -8, step 2 gives -16, and
    // the last step lands exactly on -25.
    EXPECT_EQ(drag.XAfter(1), DragStartX - 8);
    EXPECT_EQ(drag.XAfter(2), DragStartX - 16);
    EXPECT_EQ(drag.XAfter(3), DragStartX - 25);
    EXPECT_EQ(drag.YAfter(3), DragStartY + 7);
}

struct RejectedDrag {
    const char* text;
    const char* message;
};

TEST(DragScriptTest, RejectsFaultyScripts)
{
    // The overlap cases follow from the step rule: 0:30:0 takes three steps and lets go at frame
    // 3, so a drag at frame 2 overlaps it. A drag starting exactly at the let-go frame, such as
    // 3:1:1, is accepted in the first test.
    const RejectedDrag cases[] = {
        {",",               "drag script entry 1 is empty"},
        {"0:1:1,",          "drag script entry 2 is empty"},
        {"0:1",             "drag script entry \"0:1\" is not FRAME:DX:DY"},
        {"0:1:2:3",         "drag script entry \"0:1:2:3\" is not FRAME:DX:DY"},
        {"-1:1:1",          "frame \"-1\" in drag script entry \"-1:1:1\" is not a whole number"},
        {"a:1:1",           "frame \"a\" in drag script entry"},
        {"100:1:1",         "frame 100 in drag script entry \"100:1:1\" lies past the last frame 99"},
        {"0:x:1",           "distance \"x\" in drag script entry \"0:x:1\" is not a whole number of pixels"},
        {"0:1:",            "distance \"\" in drag script entry"},
        {"0:--1:1",         "distance \"--1\""},
        {"0:+1:1",          "distance \"+1\""},
        {"0:20001:0",       "distance \"20001\""},
        {"0:0:-20001",      "distance \"-20001\""},
        {"0:30:0,2:1:1",    "the drag at frame 2 starts before the drag at frame 0 lets go (frame 3)"},
        {"4:1:1,4:1:1",     "the drag at frame 4 starts before the drag at frame 4 lets go (frame 5)"},
    };
    for (const RejectedDrag& c : cases) {
        DragScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, 100, error)) << c.text;
        // Messages are matched as substrings, so some cases give only the start of the text.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        // A rejected script keeps no drags from the entries parsed before the faulty one.
        EXPECT_TRUE(script.Drags().empty()) << c.text;
    }
}

TEST(CaptureOptionsTest, ReadsOptionsAndDefaults)
{
    CaptureOptions options;
    std::string error;
    // With only --out, the defaults hold. A path without an image ending is taken as a folder.
    ASSERT_TRUE(ParseCaptureOptions({"--out", "shots"}, options, error)) << error;
    EXPECT_EQ(options.frames, 300);
    EXPECT_EQ(options.every, 1);
    EXPECT_TRUE(options.outIsFolder);
    EXPECT_TRUE(options.videoPath.empty());

    // Both "--name value" and "--name=value" forms are accepted, and an --out ending in .png names
    // a single file.
    ASSERT_TRUE(ParseCaptureOptions({"--frames=40", "--keys", "C@39", "--drag=2:5:5", "--every", "4",
                                     "--out=last.png", "--video", "a.webm"},
                                    options, error))
        << error;
    EXPECT_EQ(options.frames, 40);
    EXPECT_EQ(options.every, 4);
    EXPECT_EQ(options.outPath, "last.png");
    EXPECT_FALSE(options.outIsFolder);
    EXPECT_EQ(options.videoPath, "a.webm");
    EXPECT_EQ(options.keys.Entries(), (std::vector<KeyDown>{{'C', 39}}));
    EXPECT_EQ(options.drags.Drags(), (std::vector<Drag>{{2, 5, 5}}));

    // --help is accepted with no --out.
    ASSERT_TRUE(ParseCaptureOptions({"--help"}, options, error));
    EXPECT_TRUE(options.help);
}

struct RejectedOptions {
    std::vector<std::string> arguments;
    const char* message;
};

TEST(CaptureOptionsTest, RejectsFaultyCommandLines)
{
    const RejectedOptions cases[] = {
        {{},                                          "--out PATH is needed"},
        {{"--out="},                                  "--out PATH is needed"},
        {{"--out"},                                   "--out needs a value"},
        {{"--out", "a", "--out", "b"},                "--out is given twice"},
        {{"--out", "a", "--frames", "0"},             "--frames takes a whole number from 1 to 2147483647, not \"0\""},
        {{"--out", "a", "--every", "-2"},             "--every takes a whole number"},
        {{"--out", "a", "--watch", "0"},              "--watch takes a whole number from 1 to 2147483647, not \"0\""},
        {{"--out", "a", "--fps", "3"},                "unknown option \"--fps\""},
        {{"--out", "a", "extra"},                     "unexpected argument \"extra\""},
        {{"--out", "a", "--video", "a.gif"},          "--video needs a file name ending in .mp4 or .webm, not \"a.gif\""},
        {{"--out", "a", "--keys", "Q@1"},             "unknown key \"Q\""},
        {{"--out", "a", "--frames", "5", "--keys", "C@5"}, "lies past the last frame 4"},
        {{"--out", "a", "--frames", "5", "--drag", "5:1:1"}, "lies past the last frame 4"},
    };
    for (const RejectedOptions& c : cases) {
        CaptureOptions options;
        std::string error;
        EXPECT_FALSE(ParseCaptureOptions(c.arguments, options, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Every error must fit on one line, since the tool prints it as its single stderr line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// One pushed event, in the terms the tests speak of.
struct Pushed {
    // Fields that do not apply to an event type are 0, so whole events compare with the defaulted
    // operator==.
    Uint32 type;
    SDL_Keycode key;  // key events
    int x, y;         // mouse events
    Uint32 buttons;   // motion: the buttons held

    friend bool operator==(const Pushed&, const Pushed&) = default;
};

class InputFeedTest : public ::testing::Test {
protected:
    // Only the event queue is started, with no window or video driver; the feed pushes into this
    // queue and EventsOf reads it back.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // What the feed pushes before one frame, all for the given window.
    static std::vector<Pushed> EventsOf(const InputFeed& feed, int frame)
    {
        constexpr Uint32 Window = 7;
        // Leftover events are flushed so each call sees only what this one frame pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        feed.PushInputOf(frame, Window);
        std::vector<Pushed> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                EXPECT_EQ(e.key.windowID, Window);
                events.push_back({e.type, e.key.keysym.sym, 0, 0, 0});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                EXPECT_EQ(e.button.windowID, Window);
                EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT);
                events.push_back({e.type, 0, e.button.x, e.button.y, 0});
                break;
            case SDL_MOUSEMOTION:
                EXPECT_EQ(e.motion.windowID, Window);
                events.push_back({e.type, 0, e.motion.x, e.motion.y, e.motion.state});
                break;
            default:
                break;
            }
        }
        return events;
    }
};

TEST_F(InputFeedTest, KeysGoDownInTheirFrameAndUpInTheNext)
{
    KeyScript keys;
    DragScript drags;
    std::string error;
    // C at frames 2 and 3 in a row stays held rather than being pressed twice.
    ASSERT_TRUE(keys.Parse("C@0,C@2,C@3,X@3", 10, error)) << error;
    const InputFeed feed(keys, drags);
    using P = std::vector<Pushed>;
    EXPECT_EQ(EventsOf(feed, 0), (P{{SDL_KEYDOWN, SDLK_c, 0, 0, 0}}));
    EXPECT_EQ(EventsOf(feed, 1), (P{{SDL_KEYUP, SDLK_c, 0, 0, 0}}));
    EXPECT_EQ(EventsOf(feed, 2), (P{{SDL_KEYDOWN, SDLK_c, 0, 0, 0}}));
    // C held through frame 3 is one press: only X goes down.
    EXPECT_EQ(EventsOf(feed, 3), (P{{SDL_KEYDOWN, SDLK_x, 0, 0, 0}}));
    // Both keys go up in the frame after their last frame, X's event before C's.
    EXPECT_EQ(EventsOf(feed, 4), (P{{SDL_KEYUP, SDLK_x, 0, 0, 0}, {SDL_KEYUP, SDLK_c, 0, 0, 0}}));
    EXPECT_EQ(EventsOf(feed, 5), P{});
}

TEST_F(InputFeedTest, DragsPressMoveAFrameAtATimeAndLetGo)
{
    KeyScript keys;
    DragScript drags;
    std::string error;
    ASSERT_TRUE(drags.Parse("1:25:-4,4:0:3", 10, error)) << error;
    const InputFeed feed(keys, drags);
    using P = std::vector<Pushed>;
    EXPECT_EQ(EventsOf(feed, 0), P{});
    // 25:-4 takes three steps. The press is at the centre (320, 240) and the first motion follows
    // in the same frame: 25/3 cut gives +8 and -4/3 gives -1, so (328, 239). Then (336, 238), and
    // step 3 lands on the full (345, 236).
    EXPECT_EQ(EventsOf(feed, 1), (P{{SDL_MOUSEBUTTONDOWN, 0, 320, 240, 0}, {SDL_MOUSEMOTION, 0, 328, 239, SDL_BUTTON_LMASK}}));
    EXPECT_EQ(EventsOf(feed, 2), (P{{SDL_MOUSEMOTION, 0, 336, 238, SDL_BUTTON_LMASK}}));
    EXPECT_EQ(EventsOf(feed, 3), (P{{SDL_MOUSEMOTION, 0, 345, 236, SDL_BUTTON_LMASK}}));
    // The first drag lets go where the second one presses.
    EXPECT_EQ(EventsOf(feed, 4), (P{{SDL_MOUSEBUTTONUP, 0, 345, 236, 0},
                                    {SDL_MOUSEBUTTONDOWN, 0, 320, 240, 0},
                                    {SDL_MOUSEMOTION, 0, 320, 243, SDL_BUTTON_LMASK}}));
    // The second drag's three pixels take one step, so it lets go in the next frame at its end
    // point.
    EXPECT_EQ(EventsOf(feed, 5), (P{{SDL_MOUSEBUTTONUP, 0, 320, 243, 0}}));
    EXPECT_EQ(EventsOf(feed, 6), P{});
}

}  // namespace
