// The program's failure paths, each run as a separate program from a folder of
// its own (the program loads d3d9.so from its own folder): no module, fake
// modules that give no Direct3D interface, whose adapter has vertex shader 1.1,
// whose device creation fails, or whose device works until the scene's start-up,
// and programs carrying a damaged effect or overlay image. The
// message boxes are read from the log TANKFLOW_MESSAGEBOX_LOG asks for, with the
// exact Shift-JIS bytes of owner, caption and text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <iconv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace {

// A text in code page 932, converted from the test's UTF-8 by iconv.
std::string ShiftJis(const std::string& utf8)
{
    const iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "(no CP932 converter)";
    std::string out(utf8.size() * 2 + 1, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1))
        return "(not convertible)";
    out.resize(out.size() - outLeft);
    return out;
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

// One line of the message-box log, as the window layer writes it.
std::string BoxLine(bool owned, const char* caption, const std::string& text)
{
    return std::string("owner=") + (owned ? "1" : "0") + " caption=" +
           (caption != nullptr ? Hex(ShiftJis(caption)) : "-") + " text=" + Hex(text);
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

struct CaseRun {
    int exitCode = -1;
    std::vector<std::string> boxes;
    std::vector<std::string> module;  // the fake module's log
};

// Runs the program of one case folder to its end (at most a minute) with both
// logs in a fresh temporary folder.
CaseRun RunCase(const std::string& name)
{
    char folder[] = "/tmp/tankflow-case-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {};
    const std::string boxLog = std::string(folder) + "/boxes";
    const std::string moduleLog = std::string(folder) + "/module";
    const std::string program = std::string(TANKFLOW_CASE_FOLDER) + "/" + name + "/tankflow";

    CaseRun run;
    const pid_t process = StartProgram(program, {"TANKFLOW_MESSAGEBOX_LOG=" + boxLog,
                                                 "TANKFLOW_FAKE_D3D9_LOG=" + moduleLog});
    if (process < 0)
        ADD_FAILURE() << "cannot start " << program;
    else
        run.exitCode = WaitForExit(process, std::chrono::minutes(1));
    run.boxes = Lines(boxLog);
    run.module = Lines(moduleLog);
    std::remove(boxLog.c_str());
    std::remove(moduleLog.c_str());
    rmdir(folder);
    return run;
}

// Runs of one line (the effect's shaders, released one by one) as one line.
std::vector<std::string> WithoutRepeats(std::vector<std::string> lines)
{
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

const std::string RenderInitFailed = ShiftJis("Render初期化エラー");

// A case's program exits 0 after the message boxes of its failure, and the fake
// module (where there is one) logs the calls the program made on it in order.
struct FailureCase {
    const char* name;
    const char* folder;
    std::vector<std::string> boxes;
    std::vector<std::string> module;  // empty: no fake module
    bool repeatsJoined;               // runs of one line in the module's log taken as one
};

std::vector<FailureCase> FailureCases()
{
    const std::string created = "CreateDevice 0 1 focus 0x40 640x480 format 21 count ";
    const std::string rest = " multisample 0/0 swap 1 window null windowed 1 depth 1/80 flags 0 refresh 0 interval 1";
    return {
        {"NoDirect3DInterfaceShowsTheRenderersMessage", "no-direct3d",
         {BoxLine(true, "エラー", ShiftJis("Direct3Dの初期化に失敗しました.")),
          BoxLine(true, nullptr, RenderInitFailed)},
         {"Direct3DCreate9 32", "unloaded"}, false},
        // The bring-up that succeeds: the three first render states in order, the
        // profiling opt-out, the effect (which holds the device); at release the
        // effect goes first, so its shaders and its reference to the device go
        // before the renderer's own reference.
        {"DeviceBringUpSetsItsStatesAndReleasesTheEffectFirst", "device-works",
         {BoxLine(false, nullptr, ShiftJis("頂点宣言の作成に失敗しました."))},
         {
             "Direct3DCreate9 32",
             "GetDeviceCaps 0 1",
             created + "2" + rest,
             "SetRenderState 22 1",    // D3DRS_CULLMODE    D3DCULL_NONE
             "SetRenderState 137 0",   // D3DRS_LIGHTING    FALSE
             "SetRenderState 7 1",     // D3DRS_ZENABLE     D3DZB_TRUE
             "D3DPERF_SetOptions 1",   // no analysis by profiling tools
             "device AddRef 2",        // the effect's reference
             "CreateVertexDeclaration",
             "shader released",        // the effect's shaders, one by one
             "device Release 1",
             "device Release 0",
             "Release 0",
             "unloaded",
         },
         true},
        {"WithoutModuleOnlyTheShellsMessageShows", "no-module", {BoxLine(true, nullptr, RenderInitFailed)}, {}, false},
        // The Direct3D interface is given back once, then the module is unloaded.
        {"VertexShader11NamesTheAdapterAndItsVersion", "vs-1-1",
         {BoxLine(true, "エラー",
                  ShiftJis("グラフィックハードウェアが ShaderModel 2.0 に対応していません。\n"
                           "現在お使いの\"Fake Adapter 9000\"は ShaderModel 1.1 までの対応です。\n"
                           "このデモプログラムの実行には ShaderModel 3.0 以降対応の環境が必要です。")),
          BoxLine(true, nullptr, RenderInitFailed)},
         {"Direct3DCreate9 32", "GetDeviceCaps 0 1", "GetAdapterIdentifier 0 0", "Release 0", "unloaded"}, false},
        {"DeviceCreationIsTriedTwiceWithTheSameRecord", "device-fails",
         {BoxLine(true, "エラー", ShiftJis("Direct3Dデバイスを初期化できませんでした.")),
          BoxLine(true, nullptr, RenderInitFailed)},
         {"Direct3DCreate9 32", "GetDeviceCaps 0 1", created + "2" + rest,
          created + "1" + rest,  // the count the first call wrote
          "Release 0", "unloaded"},
         false},
        {"OverlayThatDoesNotLoadShowsTheScenesMessage", "broken-overlay",
         {BoxLine(false, nullptr, ShiftJis("テクスチャがロードできませんでした."))}, {}, false},
    };
}

// Each case a process of its own, as ctest runs them.
class FailureCaseTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureCaseTest, ShowsItsMessagesAndCallsTheModuleInOrder)
{
    const FailureCase& c = GetParam();
    const CaseRun run = RunCase(c.folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, c.boxes);
    EXPECT_EQ(c.repeatsJoined ? WithoutRepeats(run.module) : run.module, c.module);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureCaseTest, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(FailurePathTest, EffectThatDoesNotCompileShowsItsListing)
{
    const CaseRun run = RunCase("broken-effect");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[1], BoxLine(true, nullptr, RenderInitFailed));
    // The listing names the effect's line 12, where the undeclared matrix is read.
    const std::string prefix = "owner=1 caption=" + Hex(ShiftJis("シェーダーコンパイルエラー")) + " text=";
    ASSERT_EQ(run.boxes[0].compare(0, prefix.size(), prefix), 0) << run.boxes[0];
    EXPECT_EQ(run.boxes[0].compare(prefix.size(), 20, Hex("effect(12)")), 0) << run.boxes[0];
    EXPECT_NE(run.boxes[0].find(Hex("matUndeclared")), std::string::npos) << run.boxes[0];
}

}  // namespace
