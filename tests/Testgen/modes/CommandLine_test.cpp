#include "modes/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuorvandelTestgen.h"
#include "core/TextLineEnd.h"
#include "platform/Platform.h"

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
    LineEnd ends;
    bool endsGiven;
    bool quiet;
    std::vector<std::string> operands;
};

const GoodCase GOOD_CASES[] = {
    {{}, Mode::RUN, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"-q", "-o", "out"}, Mode::RUN, 0, "out", TEXT_LINE_END, false, true, {}},
    {{"--output=out", "--quiet"}, Mode::RUN, 0, "out", TEXT_LINE_END, false, true, {}},
    {{"-qoout"}, Mode::RUN, 0, "out", TEXT_LINE_END, false, true, {}},
    {{"--out", "-dash", "--line-ends", "crlf"}, Mode::RUN, 0, "-dash", LineEnd::CRLF, true, false, {}},
    {{"--test", "7"}, Mode::TEST, 7, ".", TEXT_LINE_END, false, false, {}},
    {{"--test=07", "--line-ends=lf"}, Mode::TEST, 7, ".", LineEnd::LF, true, false, {}},
    {{"--line-ends", "lf", "--test", "20"}, Mode::TEST, 20, ".", LineEnd::LF, true, false, {}},
    {{"--test", "0", "--test", "3"}, Mode::TEST, 3, ".", TEXT_LINE_END, false, false, {}},
    {{"--lis", "--line-ends=crlf"}, Mode::LIST, 0, ".", LineEnd::CRLF, true, false, {}},
    {{"--verify"}, Mode::VERIFY, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"dir", "--verify"}, Mode::VERIFY, 0, "dir", TEXT_LINE_END, false, false, {"dir"}},
    {{"--verify=dir", "-q"}, Mode::VERIFY, 0, "dir", TEXT_LINE_END, false, true, {}},
    {{"--verify", "--", "-dir"}, Mode::VERIFY, 0, "-dir", TEXT_LINE_END, false, false, {"-dir"}},
    {{"a", "--validate", "-", "b"}, Mode::VALIDATE, 0, ".", TEXT_LINE_END, false, false, {"a", "-", "b"}},
    {{"--validate", "a", "--", "--verify", "-q"},
     Mode::VALIDATE,
     0,
     ".",
     TEXT_LINE_END,
     false,
     false,
     {"a", "--verify", "-q"}},
    {{"--vali", "-q", "a"}, Mode::VALIDATE, 0, ".", TEXT_LINE_END, false, true, {"a"}},
    // --help and --version win over anything else on the line, errors included.
    {{"--help", "--version"}, Mode::HELP, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"--version", "--help"}, Mode::VERSION, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"--frob", "stray", "--test", "99", "-h"}, Mode::HELP, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"--verify", "--validate", "--vers"}, Mode::VERSION, 0, ".", TEXT_LINE_END, false, false, {}},
    {{"-qh"}, Mode::HELP, 0, ".", TEXT_LINE_END, false, true, {}},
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
        EXPECT_EQ(r.line.endsGiven, c.endsGiven);
        EXPECT_EQ(r.line.quiet, c.quiet);
        EXPECT_EQ(r.operands, c.operands);
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

// The cases the shell tests share: "ARGS<tab>MESSAGE" a line, ARGS split at
// spaces; "#" starts a comment.
std::vector<BadCase> badCases()
{
    std::vector<BadCase> cases;
    std::ifstream in(QUORVANDEL_USAGE_ERRORS);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        BadCase c;
        std::istringstream words(line.substr(0, tab));
        for (std::string word; words >> word;) c.args.push_back(word);
        c.error = tab == std::string::npos ? "" : line.substr(tab + 1);
        cases.push_back(c);
    }
    return cases;
}

// A wrong use, refused with its message.
void expectUsageError(const std::vector<std::string>& args, const std::string& error)
{
    SCOPED_TRACE(shown(args));
    const Read r = readLine(args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, error);
}

TEST(CommandLine, SaysTheFirstUsageError)
{
    const std::vector<BadCase> cases = badCases();
    ASSERT_FALSE(cases.empty()) << "no cases in " << QUORVANDEL_USAGE_ERRORS;
    for (const BadCase& c : cases) expectUsageError(c.args, c.error);
}

// An empty name, which the shared table cannot spell, is no name: the
// message would show nothing of it.
TEST(CommandLine, TakesNoEmptyNameForAFolderOrFile)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-o", ""}, "option '-o' needs DIR"},
        {{"-qo", ""}, "option '-o' needs DIR"},
        {{"--output", ""}, "option '--output' needs DIR"},
        {{"--verify", ""}, "option '--verify' needs DIR"},
        {{"--validate", "a.in", ""}, "option '--validate' needs FILE"},
    };
    for (const auto& c : cases) expectUsageError(c.args, c.error);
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
