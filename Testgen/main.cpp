// The entry point: reads the command line and hands over to the run, the
// verifier or the validator.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "Validate.h"
#include "Verify.h"

namespace {

const char PROGRAM[] = "quorvandel-testgen";

// A format: the number of files, the first and the last name.
const char USAGE[] =
    "Usage: quorvandel-testgen [OPTION]\n"
    "Write the %d test files of the Quorvandel task, %s to\n"
    "%s, into the current folder, replacing any files of those\n"
    "names there. Progress goes to standard error. Every run writes the same set.\n"
    "\n"
    "Options:\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "      --verify [DIR]    check that the test files in DIR (default: the current\n"
    "                        folder) are exactly the set a run writes, with LF or\n"
    "                        CR LF line ends; other files in DIR are ignored\n"
    "      --validate FILE...  check each FILE strictly against the task's input\n"
    "                        format and limits; prints FILE:LINE:COLUMN: message\n"
    "                        for each invalid one\n"
    "With an option, nothing is written but the report on standard output.\n"
    "\n"
    "Exit status:\n"
    "  0  the set was written; or every file is the set, or valid\n"
    "  1  a test broke a limit or a file could not be written; or a file is not\n"
    "     the set, or not valid\n"
    "  2  a wrong command line, or a folder or file could not be read\n";

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

int usageError(const char* format, const char* arg)
{
    std::fprintf(stderr, "%s: ", PROGRAM);
    std::fprintf(stderr, format, arg);
    std::fprintf(stderr, "\nTry '%s --help'.\n", PROGRAM);
    return 2;
}

// Arguments that do not start with '-' (or "-" itself) are operands.
bool isOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

int badArgument(const char* arg)
{
    return isOption(arg) ? usageError("unknown option '%s'", arg)
                         : usageError("unexpected argument '%s'", arg);
}

// A report that did not reach standard output (a full disk, a closed
// stream) must not pass for one that did: as GNU tools do, standard output
// is flushed and closed here, and a failure is said and ends with status 2.
int reported(int status)
{
    const bool failedBefore = std::ferror(stdout) != 0;
    int err = 0;
    if (std::fflush(stdout) != 0) err = errno;
    if (std::fclose(stdout) != 0 && err == 0) err = errno;
    if (!failedBefore && err == 0) return status;
    std::fprintf(stderr, "%s: write error: %s\n", PROGRAM, std::strerror(err != 0 ? err : EIO));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 1) return runPlan();
    const char* option = argv[1];
    if (is(option, "-h") || is(option, "--help")) {
        if (argc > 2) return badArgument(argv[2]);
        char first[32], last[32];
        testFileName(0, first);
        testFileName(numTests, last);
        std::printf(USAGE, numTests + 1, first, last);
        return reported(0);
    }
    if (is(option, "--version")) {
        if (argc > 2) return badArgument(argv[2]);
        std::printf("%s %s\n", PROGRAM, QUORVANDEL_VERSION);
        return reported(0);
    }
    if (is(option, "--verify")) {
        if (argc > 3) return badArgument(argv[3]);
        if (argc == 3 && isOption(argv[2])) return badArgument(argv[2]);
        return reported(verifySet(argc == 3 ? argv[2] : "."));
    }
    if (is(option, "--validate")) {
        // After "--", a name that starts with '-' is a file too.
        const bool endOfOptions = argc > 2 && is(argv[2], "--");
        const int first = endOfOptions ? 3 : 2;
        if (first == argc) return usageError("option '%s' needs at least one FILE", option);
        for (int i = first; i < argc && !endOfOptions; ++i) {
            if (isOption(argv[i])) return badArgument(argv[i]);
        }
        return reported(validateFiles(argc - first, argv + first));
    }
    return badArgument(option);
}
