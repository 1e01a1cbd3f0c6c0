#include "modes/Validate.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/InputFormat.h"
#include "format/Reader.h"
#include "io/Report.h"
#include "platform/Platform.h"
#include "work/JobsInOrder.h"

namespace {

// A reader for each thread, and the calling thread's last; their blocks are
// too large for the stack.
TestReader readers[MAX_WORKERS + 1];
TestReader& ownReader() { return readers[MAX_WORKERS]; }

// What the validation of one file came to, said when it is the file's turn.
struct FileResult {
    int err;  // of the open or a read: the file cannot be read
    bool valid;
    long long line, column;
    char message[128];
};

void validateFile(const char* name, TestReader& r, const LineEnd* asked, FileResult& result)
{
    // "-" is standard input, read as bytes like a file.
    const bool isStdin = std::strcmp(name, "-") == 0;
    if (isStdin) platform::setBinaryMode(stdin);
    errno = 0;
    std::FILE* f = isStdin ? stdin : std::fopen(name, "rb");
    result.err = f == nullptr ? (errno != 0 ? errno : EIO) : 0;
    if (f == nullptr) return;
    readerStart(r, f);
    if (asked != nullptr) readerAskEnds(r, *asked);
    result.valid = validateTest(r);
    if (!isStdin) std::fclose(f);
    result.err = readerError(r);
    if (result.valid || result.err != 0) return;
    result.line = readerLine(r);
    result.column = readerColumn(r);
    std::snprintf(result.message, sizeof result.message, "%s", readerMessage(r));
}

// Says what became of the file; returns the status it brings.
int sayResult(const char* name, const FileResult& result, int& valid)
{
    if (result.err != 0) {
        sayError(result.err, "cannot read %s", name);
        return 2;
    }
    if (result.valid) {
        ++valid;
        return 0;
    }
    std::printf("%s:%lld:%lld: %s\n", name, result.line, result.column, result.message);
    return 1;
}

}  // namespace

int validateFiles(int count, char* const* names, bool quiet, const LineEnd* asked, int threads)
{
    int status = 0;
    int valid = 0;
    auto sayOf = [&](int i, const FileResult& result) {
        const int s = sayResult(names[i], result, valid);
        if (s == 2 || (s == 1 && status == 0)) status = s;
    };
    if (threads > count) threads = count;
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            FileResult result;
            validateFile(names[i], ownReader(), asked, result);
            sayOf(i, result);
        }
    } else {
        // A window of files at a time, each result in its slot until said.
        static FileResult results[MAX_WINDOW];
        auto begin = [&](int i) {
            // Standard input on this thread, in turn: it is one stream however often named.
            if (std::strcmp(names[i], "-") != 0) return true;
            validateFile(names[i], ownReader(), asked, results[i % MAX_WINDOW]);
            return false;
        };
        auto work = [&](int i, int worker, const std::atomic<bool>&) {
            validateFile(names[i], readers[worker], asked, results[i % MAX_WINDOW]);
        };
        auto take = [&](int i) {
            sayOf(i, results[i % MAX_WINDOW]);
            return true;
        };
        const JobsInOrder files = {count, nullptr, threads, MAX_WINDOW, begin, work, take};
        doJobsInOrder(files);
    }
    if (!quiet || valid < count)
        std::printf("%d of %d %s valid\n", valid, count, count == 1 ? "file" : "files");
    return status;
}
