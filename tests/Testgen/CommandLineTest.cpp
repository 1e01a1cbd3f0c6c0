#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

struct Read {
    bool ok;
    CommandLine line;
    std::string error;
    std::string folder;  // copied: line.folder points into the arguments
    std::vector<std::string> operands;
};

Read readLine(std::vector<std::string> args)
{
    std::vector<char*> argv;
    std::string program = "quorvandel-testgen";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Read r;
    char error[USAGE_ERROR_ROOM];
    r.ok = readCommandLine(static_cast<int>(argv.size()) - 1, argv.data(), r.line, error);
    r.error = error;
    if (r.ok) r.folder = r.line.folder;
    for (int i = 0; r.ok && i < r.line.operandCount; ++i) r.operands.emplace_back(r.line.operands[i]);
    return r;
}

std::string shown(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args) line += "'" + a + "' ";
    return line;
}

struct GoodCase {
    std::vector<std::string> args;
    Mode mode;
    int test;
    std::string folder;
    FileEnds ends;
    bool quiet;
    std::vector<std::string> operands;
};

const GoodCase GOOD_CASES[] = {
    {{}, Mode::RUN, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"-q", "-o", "out"}, Mode::RUN, 0, "out", FileEnds::PLATFORM, true, {}},
    {{"--output=out", "--quiet"}, Mode::RUN, 0, "out", FileEnds::PLATFORM, true, {}},
    {{"-qoout"}, Mode::RUN, 0, "out", FileEnds::PLATFORM, true, {}},
    {{"--out", "-dash", "--line-ends", "crlf"}, Mode::RUN, 0, "-dash", FileEnds::CRLF, false, {}},
    {{"--test", "7"}, Mode::TEST, 7, ".", FileEnds::PLATFORM, false, {}},
    {{"--test=07", "--line-ends=lf"}, Mode::TEST, 7, ".", FileEnds::LF, false, {}},
    {{"--line-ends", "lf", "--test", "20"}, Mode::TEST, 20, ".", FileEnds::LF, false, {}},
    {{"--test", "0", "--test", "3"}, Mode::TEST, 3, ".", FileEnds::PLATFORM, false, {}},
    {{"--lis", "--line-ends=crlf"}, Mode::LIST, 0, ".", FileEnds::CRLF, false, {}},
    {{"--verify"}, Mode::VERIFY, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"dir", "--verify"}, Mode::VERIFY, 0, "dir", FileEnds::PLATFORM, false, {"dir"}},
    {{"--verify=dir", "-q"}, Mode::VERIFY, 0, "dir", FileEnds::PLATFORM, true, {}},
    {{"--verify", "--", "-dir"}, Mode::VERIFY, 0, "-dir", FileEnds::PLATFORM, false, {"-dir"}},
    {{"a", "--validate", "-", "b"}, Mode::VALIDATE, 0, ".", FileEnds::PLATFORM, false, {"a", "-", "b"}},
    {{"--validate", "a", "--", "--verify", "-q"}, Mode::VALIDATE, 0, ".", FileEnds::PLATFORM, false,
     {"a", "--verify", "-q"}},
    {{"--vali", "-q", "a"}, Mode::VALIDATE, 0, ".", FileEnds::PLATFORM, true, {"a"}},
    // --help and --version win over anything else on the line, errors included.
    {{"--help", "--version"}, Mode::HELP, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"--version", "--help"}, Mode::VERSION, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"--frob", "stray", "--test", "99", "-h"}, Mode::HELP, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"--verify", "--validate", "--vers"}, Mode::VERSION, 0, ".", FileEnds::PLATFORM, false, {}},
    {{"-qh"}, Mode::HELP, 0, ".", FileEnds::PLATFORM, true, {}},
};

TEST(CommandLine, ReadsEveryModeAndOptionInAnyOrder)
{
    for (const GoodCase& c : GOOD_CASES) {
        SCOPED_TRACE(shown(c.args));
        const Read r = readLine(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.line.mode, c.mode);
        if (c.mode == Mode::HELP || c.mode == Mode::VERSION) continue;
        EXPECT_EQ(r.line.test, c.test);
        EXPECT_EQ(r.folder, c.folder);
        EXPECT_EQ(r.line.ends, c.ends);
        EXPECT_EQ(r.line.quiet, c.quiet);
        EXPECT_EQ(r.operands, c.operands);
    }
}

struct BadCase {
    std::vector<std::string> args;
    const char* error;
};

const BadCase BAD_CASES[] = {
    {{"--frob"}, "unknown option '--frob'"},
    {{"--frob=1"}, "unknown option '--frob=1'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-qx"}, "unknown option 'x' in '-qx'"},
    {{"-q-"}, "unknown option '-' in '-q-'"},
    {{"stray"}, "unexpected argument 'stray'"},
    {{"-"}, "unexpected argument '-'"},
    {{"--list", "x"}, "unexpected argument 'x'"},
    {{"--verify", "a", "b"}, "unexpected argument 'b'"},
    {{"--verify=a", "b"}, "unexpected argument 'b'"},
    {{"--verify", "--frob"}, "unknown option '--frob'"},
    {{"--validate"}, "option '--validate' needs at least one FILE"},
    {{"--validate", "--frob"}, "unknown option '--frob'"},
    {{"--validate=a"}, "option '--validate' takes no value"},
    {{"--ver"}, "option '--ver' is ambiguous; possibilities: '--version' '--verify'"},
    {{"--l=lf"}, "option '--l' is ambiguous; possibilities: '--list' '--line-ends'"},
    {{"--validate", "f", "--verify"}, "options '--validate' and '--verify' do not go together"},
    {{"--test", "1", "--list"}, "options '--test' and '--list' do not go together"},
    {{"--list", "-o", "d"}, "option '-o' does not go with '--list'"},
    {{"--output=d", "--test", "1"}, "option '--output' does not go with '--test'"},
    {{"--verify", "--line-ends", "lf"}, "option '--line-ends' does not go with '--verify'"},
    {{"--line-ends=crlf", "--validate", "f"}, "option '--line-ends' does not go with '--validate'"},
    {{"--test"}, "option '--test' needs N"},
    {{"-o"}, "option '-o' needs DIR"},
    {{"--line-ends"}, "option '--line-ends' needs lf or crlf"},
    {{"--line-ends", "CRLF"}, "invalid line end 'CRLF' (lf or crlf)"},
    {{"--line-ends="}, "invalid line end '' (lf or crlf)"},
    // The first error on the line is the one said.
    {{"--frob", "--list", "x"}, "unknown option '--frob'"},
};

TEST(CommandLine, SaysTheFirstUsageError)
{
    for (const BadCase& c : BAD_CASES) {
        SCOPED_TRACE(shown(c.args));
        const Read r = readLine(c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(CommandLine, TakesOnlyAPlainTestNumberOfThePlan)
{
    for (const char* bad : {"21", "100", "-1", "+3", "3x", " 3", "3 ", "", "0x1", "99999999999999999999"}) {
        const Read r = readLine({"--test", bad});
        EXPECT_FALSE(r.ok) << "'" << bad << "'";
        EXPECT_EQ(r.error, std::string("invalid test number '") + bad + "' (0 to 20)");
    }
    for (int test = 0; test <= numTests; ++test) {
        const Read r = readLine({"--test", std::to_string(test)});
        ASSERT_TRUE(r.ok) << test;
        EXPECT_EQ(r.line.test, test);
    }
}

}  // namespace
