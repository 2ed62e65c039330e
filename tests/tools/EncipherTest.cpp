// Tests of the encipher build tool: both output forms against DecipherResource,
// the seed's spellings, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DecipherResource.h"

extern const unsigned char embeddedFixture[];
extern const std::size_t embeddedFixtureLength;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Deciphered(const Bytes& bytes, std::uint32_t seed)
{
    // DecipherResource hands back a buffer as long as the input that the caller must release with
    // std::free, so its bytes are copied into the result first.
    unsigned char* plain = DecipherResource(bytes.data(), bytes.size(), seed);
    Bytes result(plain, plain + bytes.size());
    std::free(plain);
    return result;
}

struct ToolRun {
    int exitCode;
    std::string standardError;
};

// A fresh folder for each test, removed afterwards.
class EncipherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs and separate tests out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("encipher-test-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same name, so Outputs() sees only this
        // test's files.
        fs::remove_all(folder);
        fs::create_directories(folder);
        plain.resize(3000);  // more than four keystream regenerations
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<unsigned char>(i * 31 + i / 7);
        WriteBytes(folder / "plain.bin", plain);
    }

    void TearDown() override { fs::remove_all(folder); }

    ToolRun Encipher(std::vector<std::string> args) const
    {
        const fs::path errorPath = folder / "stderr.txt";
        // argv[0] is the tool's own path, as a shell would pass it.
        args.insert(args.begin(), ENCIPHER_PATH);
        std::vector<char*> argv;
        // The pointers point into the strings held by args, which outlives the spawn.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // posix_spawn needs argv to end with a null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is reopened onto the file in the child only, so the tool's standard error
        // is captured while the test's own stays as it was; O_TRUNC drops text from an earlier
        // call.
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, ENCIPHER_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        // The child must have exited before its standard error file is complete enough to read.
        waitpid(pid, &status, 0);
        const Bytes error = ReadBytes(errorPath);
        // Removing the capture keeps the folder holding only the input and the tool's outputs,
        // which the bad-call test relies on.
        fs::remove(errorPath);
        // A child killed by a signal reports -1, which no real exit status can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(error.begin(), error.end())};
    }

    // Every file in the folder apart from the input.
    std::vector<std::string> Outputs() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "plain.bin")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string In(const char* name) const { return (folder / name).string(); }

    fs::path folder;
    Bytes plain;
};

}  // namespace

TEST_F(EncipherTest, OutputIsTheInputXorTheKeystreamAndItsOwnInverse)
{
    // The same seed is given in decimal here and passed as a number to DecipherResource below.
    ASSERT_EQ(Encipher({"--seed", "305419896", In("plain.bin"), In("cipher.bin")}).exitCode, 0);
    const Bytes cipher = ReadBytes(folder / "cipher.bin");
    // Matching DecipherResource's output on the plain bytes shows the tool applies the same
    // keystream operation.
    EXPECT_EQ(cipher, Deciphered(plain, 305419896u));
    // Guards against a tool that copies its input unchanged.
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(Deciphered(cipher, 305419896u), plain);

    // Running the tool on its own output restores the input, so enciphering and deciphering are
    // one operation.
    ASSERT_EQ(Encipher({"--seed", "305419896", In("cipher.bin"), In("again.bin")}).exitCode, 0);
    EXPECT_EQ(ReadBytes(folder / "again.bin"), plain);
}

TEST_F(EncipherTest, SeedMayBeDecimalOrHexadecimal)
{
    // 4294967295 is the largest 32-bit value, the upper edge of what the seed accepts.
    ASSERT_EQ(Encipher({"--seed", "4294967295", In("plain.bin"), In("decimal.bin")}).exitCode, 0);
    // The 0x prefix with upper-case digits spells the same value as the decimal seed above.
    ASSERT_EQ(Encipher({"--seed", "0xFFFFFFFF", In("plain.bin"), In("hex.bin")}).exitCode, 0);
    EXPECT_EQ(ReadBytes(folder / "decimal.bin"), ReadBytes(folder / "hex.bin"));
    EXPECT_EQ(ReadBytes(folder / "hex.bin"), Deciphered(plain, 0xFFFFFFFFu));
}

TEST_F(EncipherTest, EmittedSourceCompilesToTheEncipheredBytes)
{
    // Built into this test from assets/overlay.png by the same rule as the program's resources.
    const Bytes fixture = ReadBytes(FIXTURE_PATH);
    // Without this guard an empty read would compare equal to an empty array and prove nothing.
    ASSERT_FALSE(fixture.empty());
    ASSERT_EQ(embeddedFixtureLength, fixture.size());
    const Bytes embedded(embeddedFixture, embeddedFixture + embeddedFixtureLength);
    // The embedded array was compiled from the tool's emitted source, so deciphering it must give
    // back the fixture file's bytes.
    EXPECT_EQ(Deciphered(embedded, FIXTURE_SEED), fixture);
    // The emitted array must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(embeddedFixture) % 16, 0u);
}

TEST_F(EncipherTest, EmptyInputGivesAnEmptyArray)
{
    WriteBytes(folder / "empty.bin", {});
    // --emit-cpp takes the identifier the emitted source uses; its length variable is that name
    // with Length appended.
    ASSERT_EQ(Encipher({"--seed", "7", "--emit-cpp", "emptyResource", In("empty.bin"), In("empty.cpp")}).exitCode, 0);
    const Bytes source = ReadBytes(folder / "empty.cpp");
    const std::string text(source.begin(), source.end());
    // The whole emitted text is printed when the declaration is not found.
    EXPECT_NE(text.find("const std::size_t emptyResourceLength = 0;"), std::string::npos) << text;
}

// Each bad call: exit code 2, one line on standard error, and no output file,
// not even a temporary one.
struct BadCall {
    const char* name;
    std::vector<std::string> args;  // "@name" stands for a file in the test's folder
};

// Inheriting the fixture gives every parameter its own fresh folder and input file.
class EncipherBadCallTest : public EncipherTest, public testing::WithParamInterface<BadCall> {};

TEST_P(EncipherBadCallTest, FailsWithOneLineAndWritesNothing)
{
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        // A bare "@" becomes the folder itself, which the InputIsAFolder case needs.
        if (arg.starts_with("@"))
            arg = In(arg.c_str() + 1);
    }
    const ToolRun run = Encipher(args);
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_FALSE(run.standardError.empty());
    // The only newline must be the last character; a message with no newline gives npos and fails
    // here.
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
    // An empty list shows neither the output nor any temporary file was left, since Encipher has
    // already removed its capture file.
    EXPECT_TRUE(Outputs().empty()) << Outputs().front();
}

// The lambda names each instance after its BadCall, so a failure reads as, for example,
// SeedNegative.
INSTANTIATE_TEST_SUITE_P(
    Calls, EncipherBadCallTest,
    testing::Values(BadCall{"NoArguments",         {}},
                    BadCall{"NoSeed",              {"@plain.bin", "@out.bin"}},
                    BadCall{"MissingOutput",       {"--seed", "1", "@plain.bin"}},
                    BadCall{"ExtraArgument",       {"--seed", "1", "@plain.bin", "@out.bin", "@more.bin"}},
                    BadCall{"UnknownOption",       {"--seed", "1", "--emit-rust", "name", "@plain.bin", "@out.rs"}},
                    BadCall{"SeedNotANumber",      {"--seed", "twelve", "@plain.bin", "@out.bin"}},
                    BadCall{"SeedTrailingText",    {"--seed", "12x", "@plain.bin", "@out.bin"}},
                    BadCall{"SeedNegative",        {"--seed", "-1", "@plain.bin", "@out.bin"}},
                    BadCall{"SeedOver32Bits",      {"--seed", "4294967296", "@plain.bin", "@out.bin"}},
                    BadCall{"HexSeedOver32Bits",   {"--seed", "0x100000000", "@plain.bin", "@out.bin"}},
                    BadCall{"HexSeedEmpty",        {"--seed", "0x", "@plain.bin", "@out.bin"}},
                    BadCall{"NameNotAnIdentifier", {"--seed", "1", "--emit-cpp", "2nd", "@plain.bin", "@out.cpp"}},
                    BadCall{"NameMissing",         {"--seed", "1", "--emit-cpp", "@plain.bin", "@out.cpp"}},
                    BadCall{"InputMissing",        {"--seed", "1", "@absent.bin", "@out.bin"}},
                    BadCall{"InputIsAFolder",      {"--seed", "1", "@", "@out.bin"}},
                    BadCall{"OutputFolderMissing", {"--seed", "1", "@plain.bin", "@absent/out.bin"}}),
    [](const testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

// Writes a known output first to show that a failing run does not truncate or replace it.
TEST_F(EncipherTest, FailureLeavesAnExistingOutputAsItWas)
{
    WriteBytes(folder / "out.bin", {1, 2, 3});
    EXPECT_EQ(Encipher({"--seed", "1", In("absent.bin"), In("out.bin")}).exitCode, 2);
    EXPECT_EQ(ReadBytes(folder / "out.bin"), (Bytes{1, 2, 3}));
}
