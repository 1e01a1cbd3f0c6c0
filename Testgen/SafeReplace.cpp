#include "SafeReplace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "Platform.h"

namespace {

// Prepared before the file is opened, so that a signal handler can remove
// it with nothing but an async-signal-safe call. The pid in the name keeps
// two runs in one folder out of each other's files.
char tempName[96];
char targetName[64];
volatile std::sig_atomic_t tempActive = 0;
std::FILE* tempFile = nullptr;

const char TEST_PREFIX[] = "Quorvandel.";
const char TEST_SUFFIX[] = ".in.";
const char TEMP_SUFFIX[] = ".tmp";

void removeTempOnSignal()
{
    if (tempActive) platform::removeFile(tempName);
}

// The parsers below take and give nullptr for "no match".
// Skips the digits at p, returning where they end.
const char* digits(const char* p)
{
    if (p == nullptr) return nullptr;
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p == start ? nullptr : p;
}

const char* skip(const char* p, const char* text)
{
    const std::size_t len = std::strlen(text);
    return p != nullptr && std::strncmp(p, text, len) == 0 ? p + len : nullptr;
}

void removeIfLeftover(const char* name, void*)
{
    const long pid = tempOwner(name);
    if (pid < 0 || pid == platform::processId() || platform::processAlive(pid)) return;
    const int err = platform::removeFile(name);
    if (err != 0 && err != ENOENT) std::fprintf(stderr, "cannot remove %s: %s\n", name, std::strerror(err));
}

}  // namespace

void guardReplacements() { platform::catchStopSignals(removeTempOnSignal); }

std::FILE* beginReplace(const char* fileName)
{
    std::snprintf(targetName, sizeof targetName, "%s", fileName);
    std::snprintf(tempName, sizeof tempName, "%s.%ld%s", fileName, platform::processId(), TEMP_SUFFIX);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Set before the file exists: a signal in between finds nothing to remove, which is harmless.
    tempActive = 1;
    tempFile = std::fopen(tempName, platform::TEXT_WRITE_MODE);
    if (tempFile == nullptr) {
        const int err = errno;
        tempActive = 0;
        errno = err;
    }
    return tempFile;
}

int endReplace(bool complete, int& removeErr)
{
    removeErr = 0;
    int err = 0;
    errno = 0;
    if (std::fclose(tempFile) != 0) err = errno != 0 ? errno : EIO;
    tempFile = nullptr;
    stopIfSignalled();
    if (complete && err == 0) {
        err = platform::replaceFile(tempName, targetName);
        if (err == 0) {
            tempActive = 0;
            return 0;
        }
    }
    removeErr = platform::removeFile(tempName);
    if (removeErr == ENOENT) removeErr = 0;
    tempActive = 0;
    return err;
}

const char* replaceTempName() { return tempName; }

void stopIfSignalled()
{
    const int sig = platform::pendingStopSignal();
    if (sig == 0) return;
    // Closed first: Windows cannot remove an open file.
    if (tempFile != nullptr) std::fclose(tempFile);
    removeTempOnSignal();
    platform::dieBySignal(sig);
}

long tempOwner(const char* name)
{
    const char* p = digits(skip(name, TEST_PREFIX));
    const char* pidStart = skip(p, TEST_SUFFIX);
    const char* pidEnd = pidStart == nullptr ? nullptr : digits(pidStart);
    const char* end = skip(pidEnd, TEMP_SUFFIX);
    if (end == nullptr || *end != '\0' || pidEnd - pidStart > 9) return -1;
    return std::strtol(pidStart, nullptr, 10);
}

void removeLeftovers()
{
    const int err = platform::forEachFile(".", removeIfLeftover, nullptr);
    if (err != 0) std::fprintf(stderr, "cannot look for leftover temporary files: %s\n", std::strerror(err));
}
