// Races a run of the generator from outside, as another program would, at
// moments it observes with inotify (Linux):
//   racer stop DIR PREFIX SIGNAL COMMAND...
//       runs COMMAND, and sends it SIGNAL as soon as an entry whose name
//       starts with PREFIX is created in, or renamed into, folder DIR; exits
//       with COMMAND's status as a shell shows it (128 + the signal).
//   racer swap DIR VICTIM READY
//       once the first entry is created in folder DIR, renames DIR to
//       DIR.moved and puts a symbolic link to folder VICTIM in its place.
//   racer swap-new PARENT NAME VICTIM READY
//   racer swap-new --folder PARENT NAME READY
//       once the entry NAME is created in folder PARENT, renames it to
//       NAME.moved and puts a symbolic link to folder VICTIM in its place,
//       or with --folder, a folder of its own.
//   racer steal DIR link|folder|file TARGET READY
//       renames each temporary file in DIR away (to stolen-N) once it is
//       being written, and puts a symbolic link to TARGET, a folder, or an
//       empty file of its own under its name.
//   racer replace DIR NAME FROM READY
//       the first time folder DIR is listed, renames FROM over DIR/NAME.
//   racer lock DIR READY
//       opens and locks each new temporary file in DIR; prints how many it
//       could open and how many it could lock.
//   racer put WATCH PREFIX PATH FROM READY
//       once an entry whose name starts with PREFIX is created in, or
//       renamed into, folder WATCH, renames PATH (if there) to PATH.moved
//       and FROM to PATH.
//   racer exchange DIR NAME OTHER DEVICE READY
//       swaps DIR/NAME and DIR/OTHER (renameat2 RENAME_EXCHANGE) again and
//       again, and prints how many times DEVICE was opened meanwhile.
// All but the first create the file READY once they watch, and go on until
// they are stopped by SIGTERM, or after ten minutes at the most.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t stopped = 0;

extern "C" void onTerm(int) { stopped = 1; }

int watch(const char* dir, std::uint32_t events = IN_CREATE | IN_MOVED_TO)
{
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir, events) < 0) {
        std::perror(dir);
        std::exit(2);
    }
    return fd;
}

void ready(const char* path)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::perror(path);
        std::exit(2);
    }
    close(fd);
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::size_t len = std::strlen(tail);
    return s.size() >= len && s.compare(s.size() - len, len, tail) == 0;
}

// Calls act with the name of each entry created in the watched folder until
// act returns false or a SIGTERM comes.
template <typename Act>
void forEachNew(int fd, Act act)
{
    alignas(inotify_event) char buf[1 << 16];
    while (!stopped) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) continue;
        for (char* p = buf; p < buf + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0 && !act(std::string(e->name))) return;
            p += sizeof(inotify_event) + e->len;
        }
    }
}

int shellStatus(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

int stop(char** argv)
{
    const char* dir = argv[0];
    const std::string prefix = argv[1];
    const int sig = std::atoi(argv[2]);
    const int fd = watch(dir);
    const pid_t child = fork();
    if (child == 0) {
        close(fd);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    alignas(inotify_event) char buf[1 << 16];
    for (bool sent = false; !sent;) {
        // Given up when the command ends first: then the event never comes.
        if (waitpid(child, &status, WNOHANG) == child) return shellStatus(status);
        if (stopped) kill(child, SIGKILL);
        pollfd events = {fd, POLLIN, 0};
        if (poll(&events, 1, 10) <= 0) continue;
        const ssize_t got = read(fd, buf, sizeof buf);
        for (char* p = buf; got > 0 && p < buf + got && !sent;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0 && std::strncmp(e->name, prefix.c_str(), prefix.size()) == 0) {
                kill(child, sig);
                sent = true;
            }
            p += sizeof(inotify_event) + e->len;
        }
    }
    waitpid(child, &status, 0);
    return shellStatus(status);
}

int swap(char** argv)
{
    const std::string dir = argv[0];
    const int fd = watch(dir.c_str());
    ready(argv[2]);
    forEachNew(fd, [&](const std::string&) {
        if (rename(dir.c_str(), (dir + ".moved").c_str()) != 0 || symlink(argv[1], dir.c_str()) != 0)
            std::perror(dir.c_str());
        return false;
    });
    while (!stopped) pause();
    return 0;
}

int swapNew(char** argv)
{
    const bool folder = std::strcmp(argv[0], "--folder") == 0;
    if (folder) ++argv;
    const std::string parent = argv[0], name = argv[1];
    const std::string path = parent + "/" + name;
    const int fd = watch(parent.c_str(), IN_CREATE);
    ready(argv[folder ? 2 : 3]);
    forEachNew(fd, [&](const std::string& made) {
        if (made != name) return true;
        if (rename(path.c_str(), (path + ".moved").c_str()) != 0 ||
            (folder ? mkdir(path.c_str(), 0755) : symlink(argv[2], path.c_str())) != 0)
            std::perror(path.c_str());
        return false;
    });
    while (!stopped) pause();
    return 0;
}

// What steal puts under a stolen name, by a call that inotify does not
// report as a write, so that it never steals its own.
int plant(const std::string& kind, const char* target, const std::string& path)
{
    if (kind == "link") return symlink(target, path.c_str());
    if (kind == "folder") return mkdir(path.c_str(), 0755);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd < 0 ? -1 : close(fd);
}

int replace(char** argv)
{
    const std::string dir = argv[0];
    const std::string path = dir + "/" + argv[1];
    // Listing a folder is an access to it, reported with no name.
    const int fd = watch(dir.c_str(), IN_ACCESS);
    ready(argv[3]);
    alignas(inotify_event) char buf[1 << 16];
    while (!stopped) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) continue;
        if (rename(argv[2], path.c_str()) != 0) std::perror(path.c_str());
        break;
    }
    while (!stopped) pause();
    return 0;
}

int steal(char** argv)
{
    const std::string dir = argv[0];
    const std::string kind = argv[1];
    // Once written to, so that its run has made it and goes on with it.
    const int fd = watch(dir.c_str(), IN_MODIFY);
    ready(argv[3]);
    int count = 0;
    forEachNew(fd, [&](const std::string& name) {
        if (!endsWith(name, ".tmp")) return true;
        const std::string path = dir + "/" + name;
        if (rename(path.c_str(), (dir + "/stolen-" + std::to_string(++count)).c_str()) != 0) return true;
        if (plant(kind, argv[2], path) != 0) std::perror(path.c_str());
        return true;
    });
    std::printf("%d stolen\n", count);
    return 0;
}

int lock(char** argv)
{
    const std::string dir = argv[0];
    const int fd = watch(dir.c_str());
    ready(argv[1]);
    int opened = 0, locked = 0;
    forEachNew(fd, [&](const std::string& name) {
        if (!endsWith(name, ".tmp")) return true;
        const int f = open((dir + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (f < 0) return true;
        ++opened;
        // Kept open and locked, as long as this program runs.
        if (flock(f, LOCK_EX | LOCK_NB) == 0) ++locked;
        return true;
    });
    std::printf("%d opened, %d locked\n", opened, locked);
    return 0;
}

int put(char** argv)
{
    const std::string prefix = argv[1], path = argv[2];
    const int fd = watch(argv[0]);
    ready(argv[4]);
    forEachNew(fd, [&](const std::string& name) {
        if (name.compare(0, prefix.size(), prefix) != 0) return true;
        // Prepared beforehand, so that the name is taken in one step.
        if ((rename(path.c_str(), (path + ".moved").c_str()) != 0 && errno != ENOENT) ||
            rename(argv[3], path.c_str()) != 0)
            std::perror(path.c_str());
        return false;
    });
    while (!stopped) pause();
    return 0;
}

int exchange(char** argv)
{
    const std::string name = std::string(argv[0]) + "/" + argv[1];
    const std::string other = std::string(argv[0]) + "/" + argv[2];
    // A watch on the device itself, so that an open through any name counts.
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || inotify_add_watch(fd, argv[3], IN_OPEN) < 0) {
        std::perror(argv[3]);
        return 2;
    }
    ready(argv[4]);
    long opens = 0, swaps = 0;
    bool lost = false;
    alignas(inotify_event) char buf[1 << 16];
    const auto drain = [&] {
        for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & IN_OPEN) ++opens;
                if (e->mask & IN_Q_OVERFLOW) lost = true;
                p += sizeof(inotify_event) + e->len;
            }
        }
    };
    while (!stopped) {
        if (renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0 &&
            errno != EINTR) {
            std::perror(name.c_str());
            return 2;
        }
        // Often enough that the queue never overflows.
        if (++swaps % 1024 == 0) drain();
    }
    drain();
    // A count that may have missed opens is no count.
    if (lost)
        std::printf("%ld exchanges, opens lost\n", swaps);
    else
        std::printf("%ld exchanges, %ld opens\n", swaps, opens);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    struct sigaction term = {};
    term.sa_handler = onTerm;
    sigaction(SIGTERM, &term, nullptr);
    // A racer left behind by a test that went wrong must not go on for ever.
    sigaction(SIGALRM, &term, nullptr);
    alarm(600);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stop" && argc >= 6) return stop(argv + 2);
    if (mode == "swap" && argc == 5) return swap(argv + 2);
    if (mode == "swap-new" && argc == 6) return swapNew(argv + 2);
    if (mode == "steal" && argc == 6) return steal(argv + 2);
    if (mode == "replace" && argc == 6) return replace(argv + 2);
    if (mode == "lock" && argc == 4) return lock(argv + 2);
    if (mode == "put" && argc == 7) return put(argv + 2);
    if (mode == "exchange" && argc == 7) return exchange(argv + 2);
    std::fprintf(stderr, "usage: racer stop|swap|swap-new|steal|replace|lock|put|exchange ...\n");
    return 2;
}
