#include "SafeReplace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "Platform.h"
#include "Report.h"

namespace {

// Prepared before the file is made, so that a signal handler can remove it
// with nothing but an async-signal-safe call.
char tempPath[platform::PATH_ROOM];
char targetPath[platform::PATH_ROOM];
volatile std::sig_atomic_t tempActive = 0;
std::FILE* tempFile = nullptr;
platform::FileHold tempHold = platform::NO_HOLD;

const char TEMP_SUFFIX[] = ".tmp";
const int UNIQUE_DIGITS = 16;
// A fresh name is tried when one is taken; so many taken in a row is no chance.
const int CREATE_ATTEMPTS = 100;

void removeTempOnSignal()
{
    if (tempActive) platform::removeFile(tempPath);
}

// targetPath, a dot, the unique part and TEMP_SUFFIX into tempPath; false if too long.
bool makeTempPath(std::uint64_t unique)
{
    const std::size_t len = std::strlen(targetPath);
    if (len + 1 + UNIQUE_DIGITS + sizeof TEMP_SUFFIX > sizeof tempPath) return false;
    char* p = tempPath;
    std::memcpy(p, targetPath, len);
    p += len;
    *p++ = '.';
    for (int d = UNIQUE_DIGITS - 1; d >= 0; --d) *p++ = "0123456789abcdef"[(unique >> (4 * d)) & 0xF];
    std::memcpy(p, TEMP_SUFFIX, sizeof TEMP_SUFFIX);
    return true;
}

struct Scan {
    const char* dir;
    bool (*isTarget)(const char* name, std::size_t len);
};

void removeIfLeftover(const char* name, void* context)
{
    const Scan& scan = *static_cast<const Scan*>(context);
    const std::size_t len = tempTarget(name);
    char path[platform::PATH_ROOM];
    if (len == 0 || !scan.isTarget(name, len) || !platform::joinPath(path, scan.dir, name)) return;
    const int err = platform::removeIfAbandoned(path);
    if (err != 0) sayError(err, "cannot remove %s", path);
}

}  // namespace

void guardReplacements() { platform::catchStopSignals(removeTempOnSignal); }

std::FILE* beginReplace(const char* dir, const char* name)
{
    if (!platform::joinPath(targetPath, dir, name)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    int err = EEXIST;
    for (int attempt = 0; attempt < CREATE_ATTEMPTS && (err == EEXIST || err == EAGAIN); ++attempt) {
        if (!makeTempPath(platform::uniqueBits())) {
            err = ENAMETOOLONG;
            break;
        }
        // Marked for removal the moment it exists, and not before: a signal
        // in between must neither leave it nor remove another's entry.
        platform::holdStopSignals();
        tempFile = platform::createExclusive(tempPath, tempHold, err);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (tempFile != nullptr) tempActive = 1;
        platform::releaseStopSignals();
        if (tempFile != nullptr) return tempFile;
    }
    errno = err;
    return nullptr;
}

int endReplace(bool complete, int& removeErr)
{
    removeErr = 0;
    int err = 0;
    errno = 0;
    if (std::fclose(tempFile) != 0) err = errno != 0 ? errno : EIO;
    tempFile = nullptr;
    stopIfSignalled();
    // Still held while it is renamed, so that no other run takes it for a leftover.
    if (complete && err == 0) {
        err = platform::replaceFile(tempPath, targetPath);
        if (err == 0) {
            tempActive = 0;
            platform::releaseHold(tempHold);
            return 0;
        }
    }
    removeErr = platform::removeFile(tempPath);
    if (removeErr == ENOENT) removeErr = 0;
    tempActive = 0;
    platform::releaseHold(tempHold);
    return err;
}

const char* replaceTempName() { return tempPath; }

void stopIfSignalled()
{
    const int sig = platform::pendingStopSignal();
    if (sig == 0) return;
    // Closed first: Windows cannot remove a file that its writer holds open.
    if (tempFile != nullptr) std::fclose(tempFile);
    removeTempOnSignal();
    platform::releaseHold(tempHold);
    platform::dieBySignal(sig);
}

std::size_t tempTarget(const char* name)
{
    const std::size_t len = std::strlen(name);
    const std::size_t tail = 1 + UNIQUE_DIGITS + (sizeof TEMP_SUFFIX - 1);
    if (len <= tail) return 0;
    const char* p = name + len - tail;
    if (*p != '.' || std::strcmp(p + 1 + UNIQUE_DIGITS, TEMP_SUFFIX) != 0) return 0;
    for (int d = 1; d <= UNIQUE_DIGITS; ++d) {
        if (!((p[d] >= '0' && p[d] <= '9') || (p[d] >= 'a' && p[d] <= 'f'))) return 0;
    }
    return len - tail;
}

void removeLeftovers(const char* dir, bool (*isTarget)(const char* name, std::size_t len))
{
    Scan scan = {dir, isTarget};
    const int err = platform::forEachFile(dir, removeIfLeftover, &scan);
    if (err != 0) sayError(err, "cannot look for leftover temporary files");
}
