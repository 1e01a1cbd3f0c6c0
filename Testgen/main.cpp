// The entry point: reads the command line and hands over to the mode it names.
#include "io/Report.h"
#include "modes/CommandLine.h"
#include "modes/Help.h"
#include "modes/ListPlan.h"
#include "modes/PrintOne.h"
#include "modes/Run.h"
#include "modes/Validate.h"
#include "modes/Verify.h"
#include "platform/Platform.h"

namespace {

// A mode's report ends here; a report that failed is a failure of the
// program's, status 2.
int reported(int status) { return closeStdout(status, "write error", 2); }

}  // namespace

int main(int argc, char** argv)
{
    // Before anything is opened: a file of the run's must never land on a
    // closed standard descriptor and take what is written there.
    if (const int err = platform::guardStandardDescriptors()) {
        // Said where it can be; nothing else is done.
        if (platform::standardErrorOpen())
            sayError(err, "cannot open %s for a closed standard descriptor", platform::NULL_DEVICE);
        return 2;
    }
    CommandLine line;
    char error[USAGE_ERROR_ROOM];
    if (!readCommandLine(argc, argv, line, error)) {
        say("%s\nTry '%s --help'.", error, PROGRAM);
        return 2;
    }
    switch (line.mode) {
        case Mode::RUN:
            return runPlan(line.folder, line.ends, line.quiet, *line.layout,
                           Solution{line.solution, line.timeLimit, line.jobs, line.quiet}, line.threads);
        case Mode::TEST:
            // The test is the mode's product, not a report: a failed write is a failed test.
            return closeStdout(writeOneTest(line.test, line.ends), "cannot write standard output", 1);
        case Mode::LIST:
            // The table is of the files that --test writes here, unless other line ends are asked for.
            return reported(listPlan(line.ends, *line.layout, line.threads));
        case Mode::VERIFY:
            return reported(verifySet(line.folder, line.quiet, *line.layout,
                                      Solution{line.solution, line.timeLimit, line.jobs, line.quiet},
                                      line.threads));
        case Mode::VALIDATE:
            return reported(validateFiles(line.operandCount, line.operands, line.quiet,
                                          line.endsGiven ? &line.ends : nullptr, line.threads));
        case Mode::HELP:
            printHelp();
            return reported(0);
        case Mode::VERSION:
            printVersion();
            return reported(0);
    }
    return 2;
}
