#include "modes/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "PlanSize.h"
#include "core/TextLineEnd.h"
#include "platform/Platform.h"

namespace {

enum Takes { NO_VALUE, VALUE, OPTIONAL_VALUE };
enum Id {
    HELP,
    VERSION,
    TEST,
    LIST,
    VERIFY,
    VALIDATE,
    OUTPUT,
    LAYOUT,
    LINE_ENDS,
    QUIET,
    SOLUTION,
    TIME_LIMIT,
    JOBS
};

struct Option {
    const char* longName;   // with its "--"
    const char* shortName;  // with its "-", or nullptr
    Takes takes;
    const char* valueName;  // for a missing value
    Id id;
};

const Option OPTIONS[] = {
    {"--help", "-h", NO_VALUE, nullptr, HELP},
    {"--version", nullptr, NO_VALUE, nullptr, VERSION},
    {"--test", nullptr, VALUE, "N", TEST},
    {"--list", nullptr, NO_VALUE, nullptr, LIST},
    {"--verify", nullptr, OPTIONAL_VALUE, "DIR", VERIFY},
    {"--validate", nullptr, NO_VALUE, nullptr, VALIDATE},
    {"--output", "-o", VALUE, "DIR", OUTPUT},
    {"--layout", nullptr, VALUE, nullptr, LAYOUT},  // the layouts' names
    {"--line-ends", nullptr, VALUE, "lf or crlf", LINE_ENDS},
    {"--quiet", "-q", NO_VALUE, nullptr, QUIET},
    {"--solution", nullptr, VALUE, "COMMAND", SOLUTION},
    {"--time-limit", nullptr, VALUE, "SECONDS", TIME_LIMIT},
    {"--jobs", nullptr, VALUE, "N", JOBS},
};

// What the options said so far, with each as it was named, for the messages.
struct Reading {
    CommandLine& line;
    char (&error)[USAGE_ERROR_ROOM];
    bool failed;
    const char* modeName;  // the option that chose the mode; nullptr for the run
    const char* outputName;
    const char* endsName;
    const char* layoutName;
    const char* layoutValue;  // as --layout was given it
    const char* verifyDir;    // from --verify=DIR
    const char* solutionName;
    const char* timeLimitName;
    const char* jobsName;
    char layouts[LAYOUT_NAMES_ROOM];  // the judges' layouts' names, for --layout's messages
};

// What an option's value is to be, for the messages.
const char* valueName(const Reading& r, const Option& o) { return o.id == LAYOUT ? r.layouts : o.valueName; }

// Keeps the first usage error: the one a user meets first on the line.
template <typename... Args>
void usageError(Reading& r, const char* format, Args... args)
{
    if (r.failed) return;
    r.failed = true;
    std::snprintf(r.error, sizeof r.error, format, args...);
}

bool readTestNumber(const char* text, int& test)
{
    if (text == nullptr || *text == '\0') return false;
    int v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > numTests) return false;
    }
    test = v;
    return true;
}

// A whole number in [lo, hi], in decimal digits alone.
bool readNumberIn(const char* text, int lo, int hi, int& n)
{
    if (*text == '\0') return false;
    long long v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > hi) return false;
    }
    if (v < lo) return false;
    n = static_cast<int>(v);
    return true;
}

// Seconds above 0 and at most a day, as digits with a fraction if any ("2.5").
bool readSeconds(const char* text, double& seconds)
{
    double whole = 0, scale = 1;
    bool digits = false, point = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            digits = true;
            if (point) {
                scale /= 10;
                whole += (*p - '0') * scale;
            } else {
                whole = whole * 10 + (*p - '0');
            }
            if (whole > 86400) return false;
        } else {
            return false;
        }
    }
    if (!digits || whole <= 0) return false;
    seconds = whole;
    return true;
}

void chooseMode(Reading& r, Mode mode, const char* name)
{
    if (r.modeName != nullptr && r.line.mode != mode) {
        usageError(r, "options '%s' and '%s' do not go together", r.modeName, name);
        return;
    }
    r.line.mode = mode;
    r.modeName = name;
}

// Acts on one option, named as name, with its value (nullptr if none).
// True for --help and --version, which end the reading.
bool apply(Reading& r, const Option& o, const char* name, const char* value)
{
    switch (o.id) {
        case HELP:
            r.line.mode = Mode::HELP;
            return true;
        case VERSION:
            r.line.mode = Mode::VERSION;
            return true;
        case TEST:
            chooseMode(r, Mode::TEST, name);
            if (!readTestNumber(value, r.line.test))
                usageError(r, "invalid test number '%s' (0 to %d)", value, numTests);
            break;
        case LIST:
            chooseMode(r, Mode::LIST, name);
            break;
        case VERIFY:
            chooseMode(r, Mode::VERIFY, name);
            if (value != nullptr) r.verifyDir = value;
            // An empty name is none, and would be seen nowhere in the message it gets.
            if (value != nullptr && *value == '\0')
                usageError(r, "option '%s' needs %s", name, valueName(r, o));
            break;
        case VALIDATE:
            chooseMode(r, Mode::VALIDATE, name);
            break;
        case OUTPUT:
            r.outputName = name;
            r.line.folder = value;
            if (*value == '\0') usageError(r, "option '%s' needs %s", name, valueName(r, o));
            break;
        case LAYOUT:
            r.layoutName = name;
            r.layoutValue = value;
            if (const Layout* named = layoutNamed(value)) {
                r.line.layout = named;
            } else {
                usageError(r, "invalid layout '%s' (%s)", value, r.layouts);
            }
            break;
        case LINE_ENDS:
            r.endsName = name;
            if (std::strcmp(value, "lf") == 0) {
                r.line.ends = LineEnd::LF;
                r.line.endsGiven = true;
            } else if (std::strcmp(value, "crlf") == 0) {
                r.line.ends = LineEnd::CRLF;
                r.line.endsGiven = true;
            } else {
                usageError(r, "invalid line end '%s' (lf or crlf)", value);
            }
            break;
        case QUIET:
            r.line.quiet = true;
            break;
        case SOLUTION:
            r.solutionName = name;
            r.line.solution = value;
            if (*value == '\0') usageError(r, "option '%s' needs %s", name, o.valueName);
            break;
        case TIME_LIMIT:
            r.timeLimitName = name;
            if (!readSeconds(value, r.line.timeLimit))
                usageError(r, "invalid time limit '%s' (seconds, above 0)", value);
            break;
        case JOBS:
            r.jobsName = name;
            if (!readNumberIn(value, 1, MAX_JOBS, r.line.jobs))
                usageError(r, "invalid number of jobs '%s' (1 to %d)", value, MAX_JOBS);
            r.line.threads = r.line.jobs;
            break;
    }
    return false;
}

// The long option arg names ("--name" or "--name=value"): an exact name, or
// the one name it abbreviates; nullptr, with the error kept, otherwise.
const Option* findLong(Reading& r, const char* arg, std::size_t nameLen)
{
    const Option* found = nullptr;
    int matches = 0;
    for (const Option& o : OPTIONS) {
        if (std::strncmp(o.longName, arg, nameLen) != 0) continue;
        if (o.longName[nameLen] == '\0') return &o;
        found = &o;
        ++matches;
    }
    if (matches == 1) return found;
    if (matches == 0) {
        usageError(r, "unknown option '%s'", arg);
        return nullptr;
    }
    char possibilities[USAGE_ERROR_ROOM] = "";
    for (const Option& o : OPTIONS) {
        if (std::strncmp(o.longName, arg, nameLen) != 0) continue;
        const std::size_t used = std::strlen(possibilities);
        std::snprintf(possibilities + used, sizeof possibilities - used, " '%s'", o.longName);
    }
    usageError(r, "option '%.*s' is ambiguous; possibilities:%s", static_cast<int>(nameLen), arg,
               possibilities);
    return nullptr;
}

// Reads argv[i], a long option, and its value; returns the index of the
// last argument used, or -1 for --help and --version.
int readLong(Reading& r, int argc, char** argv, int i)
{
    const char* arg = argv[i];
    const char* equals = std::strchr(arg, '=');
    const std::size_t nameLen = equals != nullptr ? static_cast<std::size_t>(equals - arg) : std::strlen(arg);
    const Option* o = findLong(r, arg, nameLen);
    if (o == nullptr) return i;
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (o->takes == NO_VALUE && value != nullptr) {
        usageError(r, "option '%s' takes no value", o->longName);
        return i;
    }
    if (o->takes == VALUE && value == nullptr) {
        if (i + 1 == argc) {
            usageError(r, "option '%s' needs %s", o->longName, valueName(r, *o));
            return i;
        }
        value = argv[++i];
    }
    return apply(r, *o, o->longName, value) ? -1 : i;
}

// Reads argv[i], one or more short options; as readLong.
int readShort(Reading& r, int argc, char** argv, int i)
{
    for (const char* p = argv[i] + 1; *p != '\0'; ++p) {
        const Option* o = nullptr;
        for (const Option& candidate : OPTIONS) {
            if (candidate.shortName != nullptr && candidate.shortName[1] == *p) o = &candidate;
        }
        if (o == nullptr) {
            // In a cluster, "-q-" say, '-x' could be taken for an option of its own.
            if (argv[i][2] == '\0') {
                usageError(r, "unknown option '-%c'", *p);
            } else {
                usageError(r, "unknown option '%c' in '%s'", *p, argv[i]);
            }
            continue;
        }
        const char* value = nullptr;
        if (o->takes == VALUE) {
            // The rest of the argument, or the next one.
            if (p[1] != '\0') {
                value = p + 1;
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                usageError(r, "option '%s' needs %s", o->shortName, valueName(r, *o));
                return i;
            }
        }
        if (apply(r, *o, o->shortName, value)) return -1;
        if (value != nullptr) return i;
    }
    return i;
}

// The checks that need the whole line: what the mode takes.
void checkWhole(Reading& r)
{
    CommandLine& line = r.line;
    const char* modeName = r.modeName;
    if (r.outputName != nullptr && line.mode != Mode::RUN)
        usageError(r, "option '%s' does not go with '%s'", r.outputName, modeName);
    if (r.endsName != nullptr && line.mode == Mode::VERIFY)
        usageError(r, "option '%s' does not go with '%s'", r.endsName, modeName);
    if (r.layoutName != nullptr && (line.mode == Mode::TEST || line.mode == Mode::VALIDATE))
        usageError(r, "option '%s' does not go with '%s'", r.layoutName, modeName);
    const bool runOrVerify = line.mode == Mode::RUN || line.mode == Mode::VERIFY;
    if (r.solutionName != nullptr && !runOrVerify)
        usageError(r, "option '%s' does not go with '%s'", r.solutionName, modeName);
    if (r.timeLimitName != nullptr && r.solutionName == nullptr)
        usageError(r, "option '%s' needs '--solution'", r.timeLimitName);
    if (r.jobsName != nullptr && line.mode == Mode::TEST)
        usageError(r, "option '%s' does not go with '%s'", r.jobsName, modeName);
    if (line.layout->lfOnly && line.endsGiven && line.ends != LineEnd::LF)
        usageError(r, "line ends 'crlf' do not go with layout '%s', whose files are LF", r.layoutValue);
    // A judge's files are LF on every system unless CR LF is asked for.
    if (line.layout != &PLAIN_LAYOUT && !line.endsGiven) line.ends = LineEnd::LF;
    if (r.jobsName == nullptr) {
        const int processors = platform::processorCount();
        line.threads = processors < DEFAULT_THREADS ? processors : DEFAULT_THREADS;
    }
    switch (line.mode) {
        case Mode::VERIFY:
            if (r.verifyDir != nullptr && line.operandCount > 0) {
                usageError(r, "unexpected argument '%s'", line.operands[0]);
            } else if (line.operandCount > 1) {
                usageError(r, "unexpected argument '%s'", line.operands[1]);
            }
            line.folder =
                r.verifyDir != nullptr ? r.verifyDir : (line.operandCount == 1 ? line.operands[0] : ".");
            if (*line.folder == '\0') usageError(r, "option '%s' needs DIR", modeName);
            break;
        case Mode::VALIDATE:
            if (line.operandCount == 0) usageError(r, "option '%s' needs at least one FILE", modeName);
            for (int i = 0; i < line.operandCount; ++i) {
                if (*line.operands[i] == '\0') usageError(r, "option '%s' needs FILE", modeName);
            }
            break;
        default:
            if (line.operandCount > 0) usageError(r, "unexpected argument '%s'", line.operands[0]);
            break;
    }
}

}  // namespace

bool readCommandLine(int argc, char** argv, CommandLine& line, char (&error)[USAGE_ERROR_ROOM])
{
    line = CommandLine{Mode::RUN, 0,        ".",     TEXT_LINE_END,      false, &PLAIN_LAYOUT, false,
                       0,         argv + 1, nullptr, DEFAULT_TIME_LIMIT, 1,
                       1};
    error[0] = '\0';
    Reading r = {line,    error,   false,   nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, {}};
    layoutNames(r.layouts);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            // Moved forward: never past an argument still to be read.
            argv[1 + line.operandCount++] = arg;
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        i = arg[1] == '-' ? readLong(r, argc, argv, i) : readShort(r, argc, argv, i);
        if (i < 0) return true;
    }
    checkWhole(r);
    return !r.failed;
}
