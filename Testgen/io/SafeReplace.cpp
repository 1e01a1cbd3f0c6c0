#include "io/SafeReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "io/Report.h"

namespace {

// The replacements whose temporary files exist, for a stop signal to
// remove; changed only with the stop signals held.
Replacement* activeList = nullptr;
bool stopsDeferred = false;

const char TEMP_SUFFIX[] = ".tmp";
const int UNIQUE_DIGITS = 16;
// A fresh name is tried when one is taken; so many taken in a row is no chance.
const int CREATE_ATTEMPTS = 100;

// Async-signal-safe on POSIX.
void removeActive()
{
    for (Replacement* r = activeList; r != nullptr; r = r->next) {
        if (r->active) platform::removeHeld(*r->folder, r->temp, r->hold);
    }
}

void activate(Replacement& r)
{
    r.next = activeList;
    r.active = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    activeList = &r;
}

// r.target, a dot, the unique part and TEMP_SUFFIX into r.temp; false if too long.
bool makeTempName(Replacement& r, std::uint64_t unique)
{
    const std::size_t len = std::strlen(r.target);
    if (len + 1 + UNIQUE_DIGITS + sizeof TEMP_SUFFIX > sizeof r.temp) return false;
    char* p = r.temp;
    std::memcpy(p, r.target, len);
    p += len;
    *p++ = '.';
    for (int d = UNIQUE_DIGITS - 1; d >= 0; --d) *p++ = "0123456789abcdef"[(unique >> (4 * d)) & 0xF];
    std::memcpy(p, TEMP_SUFFIX, sizeof TEMP_SUFFIX);
    return true;
}

// Takes r out of the list a stop signal cleans up: its temporary file no
// longer exists under its name.
void leaveActiveList(Replacement& r)
{
    platform::holdStopSignals();
    r.active = 0;
    for (Replacement** at = &activeList; *at != nullptr; at = &(*at)->next) {
        if (*at == &r) {
            *at = r.next;
            break;
        }
    }
    r.next = nullptr;
    platform::releaseStopSignals();
}

// The same, and lets go of the file.
void endActive(Replacement& r)
{
    leaveActiveList(r);
    platform::releaseHold(r.hold);
}

}  // namespace

void guardReplacements() { platform::catchStopSignals(removeActive); }

Outcome beginReplace(Replacement& r, const platform::Folder& folder, const char* name)
{
    r.folder = &folder;
    r.stream = nullptr;
    r.hold = platform::NO_HOLD;
    r.otherCount = 0;
    r.active = 0;
    r.next = nullptr;
    r.temp[0] = '\0';
    const std::size_t len = std::strlen(name);
    if (len >= sizeof r.target) return failedWith(ENAMETOOLONG);
    std::memcpy(r.target, name, len + 1);
    Outcome made = failedWith(EEXIST);
    for (int attempt = 0; attempt < CREATE_ATTEMPTS && made.err == EEXIST; ++attempt) {
        if (!makeTempName(r, platform::uniqueBits())) return failedWith(ENAMETOOLONG);
        // Marked for removal the moment it exists, and not before: a signal
        // in between must neither leave it nor remove another's entry.
        platform::holdStopSignals();
        const platform::Created c = platform::createExclusive(folder, r.temp);
        r.stream = c.stream;
        r.hold = c.hold;
        made = {c.err, false, c.removeErr, false};
        if (r.stream != nullptr) activate(r);
        platform::releaseStopSignals();
        if (r.stream != nullptr) return DONE;
        if (made.removeErr != 0) break;
    }
    return made;
}

Outcome commitReplace(Replacement& r)
{
    errno = 0;
    Outcome o = failedWith(std::fclose(r.stream) == 0 ? 0 : (errno != 0 ? errno : EIO));
    r.stream = nullptr;
    stopIfSignalled();
    // Still held while it is renamed, so that no other run takes it for a leftover.
    if (o.err == 0) o.err = platform::publishHeld(*r.folder, r.hold);
    // Another program may have renamed it away, and what it put in its
    // place must not go under the target.
    if (o.err == 0) {
        const platform::Look look = platform::isFile(*r.folder, r.temp, r.hold.id);
        o = look.err != 0 ? failedWith(look.err) : (look.same ? DONE : REPLACED);
    }
    if (done(o)) o.err = platform::replaceFile(*r.folder, r.temp, r.target);
    // Or a rename that failed because the file was taken away meanwhile.
    if (!done(o)) {
        const platform::Look look = platform::isFile(*r.folder, r.temp, r.hold.id);
        if (look.err == 0 && !look.same) o = REPLACED;
    }
    if (o.replaced) {
        // A look that failed can pass for nothing there: if the file
        // stands under its name after all, it is removed, or said.
        const platform::Look look = platform::isFile(*r.folder, r.temp, r.hold.id);
        o.removeErr = look.err != 0 ? look.err
                      : look.same   ? platform::removeHeld(*r.folder, r.temp, r.hold)
                                    : 0;
        endActive(r);
        return o;
    }
    if (o.err != 0) {
        o.removeErr = abandonReplace(r).removeErr;
        return o;
    }
    leaveActiveList(r);
    platform::settleHeld(r.hold);
    return DONE;
}

Outcome abandonReplace(Replacement& r)
{
    // Closed first: Windows cannot remove a file that its writer holds open.
    if (r.stream != nullptr) std::fclose(r.stream);
    r.stream = nullptr;
    Outcome o = DONE;
    if (r.active) o.removeErr = platform::removeHeld(*r.folder, r.temp, r.hold);
    endActive(r);
    return o;
}

bool isKnown(const Replacement& r, const platform::FileId& id)
{
    if (platform::sameId(r.hold.id, id)) return true;
    for (int i = 0; i < r.otherCount; ++i) {
        if (platform::sameId(r.others[i].id, id)) return true;
    }
    return false;
}

void releaseReplace(Replacement& r)
{
    platform::releaseHold(r.hold);
    while (r.otherCount > 0) platform::releaseHold(r.others[--r.otherCount]);
}

void deferStops(bool deferred) { stopsDeferred = deferred; }

void stopIfSignalled()
{
    const int sig = platform::pendingStopSignal();
    if (sig == 0 || stopsDeferred) return;
    for (Replacement* r = activeList; r != nullptr; r = r->next) {
        if (r->stream != nullptr) std::fclose(r->stream);
        r->stream = nullptr;
    }
    removeActive();
    platform::dieBySignal(sig);
}

bool writeToStream(std::FILE* stream, const char* data, std::size_t len)
{
    const bool written = platform::writeAll(stream, data, len);
    stopIfSignalled();
    return written;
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

void removeLeftovers(const platform::Folder& folder, const char* folderName,
                     FunctionRef<bool(const char* name, std::size_t len)> isTarget)
{
    auto removeIfLeftover = [&](const char* name) {
        const std::size_t len = tempTarget(name);
        if (len == 0 || !isTarget(name, len)) return;
        const int err = platform::removeIfAbandoned(folder, name);
        if (err == 0) return;
        char path[platform::PATH_ROOM];
        joinPath(path, folderName, name);
        sayError(err, "cannot remove %s", path);
    };
    const int err = platform::forEachFile(folder, removeIfLeftover);
    if (err != 0) sayError(err, "cannot look for leftover temporary files");
}
