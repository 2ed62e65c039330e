// Tests of tankflow-sim's command line: key scripts that parse and those rejected,
// options and their faults, and the keys a script holds down frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyScript.h"
#include "KeyStateSeam.h"
#include "KeyboardFeatures.h"
#include "SimOptions.h"

namespace {

// The uppercase letters' character codes; the key loop below prints them back with char().
constexpr int Z = 0x5A, X = 0x58, C = 0x43, V = 0x56, B = 0x42;

struct ScriptCase {
    const char* text;
    int frames;
    std::vector<KeyDown> entries;  // in frame order
};

TEST(KeyScriptTest, ParsesScripts)
{
    // Entries come out sorted by frame, with entries of the same frame kept in script order (B@5
    // before X@5). Duplicates are kept, leading zeros are read as decimal, and frame frames - 1 is
    // accepted.
    const ScriptCase cases[] = {
        {"",                 600, {}},
        {"X@0",              600, {{X, 0}}},
        {"X@0,C@0,B@120",    600, {{X, 0}, {C, 0}, {B, 120}}},
        {"B@5,Z@2,X@5",      600, {{Z, 2}, {B, 5}, {X, 5}}},
        {"V@599",            600, {{V, 599}}},
        {"Z@007",            600, {{Z, 7}}},
        {"X@3,X@3",          600, {{X, 3}, {X, 3}}},
        {"Z@0,X@0,C@0,V@0,B@0", 1, {{Z, 0}, {X, 0}, {C, 0}, {V, 0}, {B, 0}}},
    };
    for (const ScriptCase& c : cases) {
        // Each case gets a fresh script, so no entries carry over from earlier cases.
        KeyScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.text, c.frames, error)) << c.text << ": " << error;
        EXPECT_EQ(script.Entries(), c.entries) << c.text;
    }
}

struct RejectedScript {
    const char* text;
    int frames;
    const char* message;
};

TEST(KeyScriptTest, RejectsFaultyScripts)
{
    // Each message is matched as a substring, so some cases check only the quoted part. Empty
    // entries are counted from 1. An entry is split at its first '@', so "X@0@1" has the frame
    // "0@1". A frame must be plain decimal digits that fit, and it must be below the frame count:
    // with 10 frames the last frame is 9.
    const RejectedScript cases[] = {
        {",",             600, "key script entry 1 is empty"},
        {"X@0,",          600, "key script entry 2 is empty"},
        {",X@0",          600, "key script entry 1 is empty"},
        {"X@0,,C@1",      600, "key script entry 2 is empty"},
        {"X",             600, "key script entry \"X\" is not KEY@FRAME"},
        {"X0",            600, "key script entry \"X0\" is not KEY@FRAME"},
        {"x@0",           600, "unknown key \"x\" in key script entry \"x@0\" (keys are Z X C V B)"},
        {"Q@1",           600, "unknown key \"Q\""},
        {"XC@1",          600, "unknown key \"XC\""},
        {"@1",            600, "unknown key \"\""},
        {" X@1",          600, "unknown key \" X\""},
        {"X@",            600, "frame \"\" in key script entry \"X@\" is not a whole number"},
        {"X@-1",          600, "frame \"-1\""},
        {"X@+1",          600, "frame \"+1\""},
        {"X@1.5",         600, "frame \"1.5\""},
        {"X@ 1",          600, "frame \" 1\""},
        {"X@1 ",          600, "frame \"1 \""},
        {"X@0x10",        600, "frame \"0x10\""},
        {"X@0@1",         600, "frame \"0@1\""},
        {"X@99999999999", 600, "frame \"99999999999\""},
        {"X@600",         600, "frame 600 in key script entry \"X@600\" lies past the last frame 599"},
        {"C@0,B@10",      10,  "frame 10 in key script entry \"B@10\" lies past the last frame 9"},
    };
    for (const RejectedScript& c : cases) {
        KeyScript script;
        std::string error;
        // Giving the script a valid entry first lets the emptiness check below prove that a failed
        // parse clears the earlier entries.
        ASSERT_TRUE(script.Parse("Z@1", 600, error));
        EXPECT_FALSE(script.Parse(c.text, c.frames, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        EXPECT_TRUE(script.Entries().empty()) << c.text;
    }
}

// The key-state table holds exactly the script's keys of each frame, none after.
TEST(KeyScriptTest, HoldsEachKeyDownInItsFramesOnly)
{
    KeyScript script;
    std::string error;
    // Entries are out of order on purpose; the table below is indexed by frame.
    ASSERT_TRUE(script.Parse("X@1,X@2,B@2,Z@4,C@0", 6, error)) << error;
    // Frame 3 and frame 5 hold no keys, so a key down in the frame before must be up again.
    const std::vector<std::vector<int>> downByFrame = {{C}, {X}, {X, B}, {}, {Z}, {}};
    for (int frame = 0; frame < 6; ++frame) {
        script.PressKeysOf(frame);
        for (const FeatureKey& key : FeatureKeyCodes) {
            const std::vector<int>& down = downByFrame[frame];
            const bool expected = std::find(down.begin(), down.end(), key.virtualKey) != down.end();
            // The high bit of GetKeyState marks a key as down.
            EXPECT_EQ((GetKeyState(key.virtualKey) & 0x80) != 0, expected)
                << "frame " << frame << " key " << char(key.virtualKey);
        }
    }
    // X and B are put down again so that ReleaseFeatureKeys has keys to release.
    script.PressKeysOf(2);
    ReleaseFeatureKeys();
    for (const FeatureKey& key : FeatureKeyCodes)
        EXPECT_EQ(GetKeyState(key.virtualKey) & 0x80, 0);
}

// A key in two consecutive frames is one press; with a frame between, two.
TEST(KeyScriptTest, ConsecutiveFramesAreOnePress)
{
    // One press of X toggles inflow, so an odd number of presses leaves it on. X@1,X@3 is two
    // presses and leaves it off; X@0,X@2,X@4 is three and leaves it on.
    struct PressCase {
        const char* text;
        bool inflowAfter;
    } const cases[] = {
        {"X@1",         true},
        {"X@1,X@2",     true},
        {"X@1,X@2,X@3", true},
        {"X@1,X@3",     false},
        {"X@1,X@2,X@4", false},
        {"X@0,X@2,X@4", true},
    };
    for (const PressCase& c : cases) {
        KeyScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.text, 6, error)) << error;
        // Clearing the previous key bits makes each case start as if no key had been down, so a
        // press at frame 0 counts.
        previousKeyBits = 0;
        inflowEnabled = false;
        for (int frame = 0; frame < 6; ++frame) {
            script.PressKeysOf(frame);
            ApplyKeyboardFeatures();  // no grid: it only reads the keys and flips the flags
        }
        // Keys are released before the next case so that none stays down into it.
        ReleaseFeatureKeys();
        EXPECT_EQ(inflowEnabled, c.inflowAfter) << c.text;
    }
    // The shared flags are reset so that later tests do not inherit this test's state.
    inflowEnabled = false;
    previousKeyBits = 0;
}

TEST(SimOptionsTest, ReadsOptions)
{
    SimOptions options;
    std::string error;
    // With no arguments, every option keeps the default checked below.
    ASSERT_TRUE(ParseSimOptions({}, options, error)) << error;
    EXPECT_EQ(options.frames, 600);
    EXPECT_EQ(options.every, 0);
    EXPECT_EQ(options.watch, 0);
    EXPECT_FALSE(options.quiet);
    EXPECT_TRUE(options.vtkPath.empty());
    EXPECT_EQ(options.particleFormat, ParticleFormat::None);

    // Both "--opt value" and "--opt=value" forms are accepted.
    ASSERT_TRUE(ParseSimOptions({"--frames", "3000", "--keys", "X@0,C@0,V@0,B@0", "--quiet", "--watch=250"}, options,
                                error));
    EXPECT_EQ(options.frames, 3000);
    EXPECT_EQ(options.watch, 250);
    EXPECT_EQ(options.keys.Entries().size(), 4u);
    EXPECT_TRUE(options.quiet);

    // Keys are checked against the frame count wherever --frames stands.
    ASSERT_TRUE(ParseSimOptions({"--keys=B@799", "--frames=800"}, options, error)) << error;
    EXPECT_EQ(options.frames, 800);
    EXPECT_EQ(options.keys.Entries(), (std::vector<KeyDown>{{B, 799}}));

    // The particle format is chosen from the file extension: .vtp gives PolyData here and .csv
    // gives Csv below.
    ASSERT_TRUE(ParseSimOptions({"--vtk", "out/flow.vti", "--every", "10", "--particles", "p.vtp"}, options, error));
    EXPECT_EQ(options.vtkPath, "out/flow.vti");
    EXPECT_EQ(options.every, 10);
    EXPECT_EQ(options.particlesPath, "p.vtp");
    EXPECT_EQ(options.particleFormat, ParticleFormat::PolyData);

    ASSERT_TRUE(ParseSimOptions({"--particles=p.csv"}, options, error));
    EXPECT_EQ(options.particleFormat, ParticleFormat::Csv);
}

struct RejectedOptions {
    std::vector<std::string> arguments;
    const char* message;
};

TEST(SimOptionsTest, RejectsFaultyArguments)
{
    // --frames accepts 1 to 2147483647, so 0, negatives, trailing text and 2147483648 are all
    // rejected. ".vti" alone has no name before the extension. --every is rejected without --vtk.
    const RejectedOptions cases[] = {
        {{"--bogus"},                      "unknown option \"--bogus\""},
        {{"--bogus=1"},                    "unknown option \"--bogus\""},
        {{"-q"},                           "unknown option \"-q\""},
        {{"stray"},                        "unexpected argument \"stray\""},
        {{"--frames"},                     "--frames needs a value"},
        {{"--frames", "-5"},               "--frames takes a whole number from 1 to 2147483647, not \"-5\""},
        {{"--frames", "abc"},              "not \"abc\""},
        {{"--frames", "0"},                "not \"0\""},
        {{"--frames", "12x"},              "not \"12x\""},
        {{"--frames="},                    "not \"\""},
        {{"--frames", "2147483648"},       "not \"2147483648\""},
        {{"--frames", "1", "--frames=2"},  "--frames is given twice"},
        {{"--vtk", "a.vti", "--every", "0"}, "--every takes a whole number"},
        {{"--every", "5"},                 "--every needs --vtk"},
        {{"--watch", "0"},                 "--watch takes a whole number from 1"},
        {{"--vtk", "flow.txt"},            "--vtk needs a file name ending in .vti, not \"flow.txt\""},
        {{"--vtk", ".vti"},                "--vtk needs a file name ending in .vti"},
        {{"--particles", "p.json"},        "--particles needs a file name ending in .csv or .vtp"},
        {{"--keys", "X@600"},              "lies past the last frame 599"},
        {{"--frames", "10", "--keys", "B@10"}, "lies past the last frame 9"},
        {{"--keys", "K@1"},                "unknown key \"K\""},
    };
    for (const RejectedOptions& c : cases) {
        SimOptions options;
        std::string error;
        // The first argument labels a failing case in the test output.
        EXPECT_FALSE(ParseSimOptions(c.arguments, options, error)) << c.arguments[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << c.arguments[0] << ": " << error;
        // Every error must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
