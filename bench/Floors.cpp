// The floors the benchmark holds a run and --verify against, for files
// given by their paths:
//   floors write DEST FILE...  their bytes, read into memory first, written
//                              into folder DEST, a fresh one, as a run writes
//                              a test: under an O_EXCL temporary name in
//                              1 MiB write(2) calls, then renamed to the
//                              file's own name;
//   floors write-threads[=N] DEST FILE...
//                              the same by N threads at once (8 unless
//                              given), each file by one, taken largest
//                              first from a shared counter;
//   floors read FILE...        the files read with 1 MiB read(2) calls.
// Prints the milliseconds of that part alone, the start of the process
// and the reading beforehand left out.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 20;
// Room for a set; a bigger one is refused.
constexpr std::size_t ROOM = std::size_t{256} << 20;
constexpr int MOST_FILES = 256;
constexpr int MOST_THREADS = 64;

char held[ROOM];
char block[BLOCK];

struct File {
    const char* name;  // after the last '/'
    std::size_t at, len;
};

File files[MOST_FILES];
int count = 0;

bool readWhole(const char* path, char* to, std::size_t room, std::size_t& len)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    len = 0;
    for (;;) {
        const ssize_t got = read(fd, to + len, room - len < BLOCK ? room - len : BLOCK);
        if (got <= 0) {
            close(fd);
            return got == 0 && len < room;
        }
        len += static_cast<std::size_t>(got);
    }
}

bool writeAll(int fd, const char* data, std::size_t len)
{
    while (len > 0) {
        const ssize_t put = write(fd, data, len < BLOCK ? len : BLOCK);
        if (put <= 0) return false;
        data += put;
        len -= static_cast<std::size_t>(put);
    }
    return true;
}

bool writeFile(const char* dest, const File& file)
{
    char temp[4096], target[4096];
    std::snprintf(temp, sizeof temp, "%s/%s.floor.tmp", dest, file.name);
    std::snprintf(target, sizeof target, "%s/%s", dest, file.name);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, held + file.at, file.len);
    return close(fd) == 0 && written && rename(temp, target) == 0;
}

bool writeFloor(const char* dest)
{
    for (int i = 0; i < count; ++i) {
        if (!writeFile(dest, files[i])) return false;
    }
    return true;
}

// Largest first, so that the last file a thread takes is a small one.
int bySize[MOST_FILES];
std::atomic<int> taken{0};
std::atomic<int> failure{0};  // the first errno a thread met
const char* threadsDest;

void noteFailure(int error)
{
    int none = 0;
    failure.compare_exchange_strong(none, error != 0 ? error : EIO);
}

void* writeTaken(void*)
{
    for (;;) {
        const int i = taken.fetch_add(1);
        if (i >= count || failure.load() != 0) return nullptr;
        if (!writeFile(threadsDest, files[bySize[i]])) noteFailure(errno);
    }
}

bool writeThreadsFloor(const char* dest, int threads)
{
    threadsDest = dest;
    pthread_t started[MOST_THREADS];
    int running = 0;
    for (; running < threads; ++running) {
        const int error = pthread_create(&started[running], nullptr, writeTaken, nullptr);
        if (error != 0) {
            noteFailure(error);
            break;
        }
    }
    for (int t = 0; t < running; ++t) pthread_join(started[t], nullptr);
    errno = failure.load();
    return errno == 0;
}

bool readFloor(char** paths, std::size_t& total)
{
    total = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = open(paths[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        ssize_t got;
        while ((got = read(fd, block, BLOCK)) > 0) total += static_cast<std::size_t>(got);
        close(fd);
        if (got < 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = 0;
    if (argc > 1 && std::strncmp(argv[1], "write-threads", 13) == 0) {
        threads = argv[1][13] == '\0' ? 8 : argv[1][13] == '=' ? std::atoi(argv[1] + 14) : -1;
        if (threads < 1 || threads > MOST_THREADS) threads = -1;
    }
    const bool writing = argc > 3 && (threads > 0 || std::strcmp(argv[1], "write") == 0);
    const bool reading = argc > 2 && std::strcmp(argv[1], "read") == 0;
    char** paths = argv + (writing ? 3 : 2);
    count = argc - (writing ? 3 : 2);
    if ((!writing && !reading) || count > MOST_FILES) {
        std::fprintf(stderr,
                     "usage: floors write DEST FILE... | floors write-threads[=N] DEST FILE... (N 1 to %d) | "
                     "floors read FILE... (at most %d files)\n",
                     MOST_THREADS, MOST_FILES);
        return 2;
    }
    if (writing) {
        std::size_t at = 0;
        for (int i = 0; i < count; ++i) {
            const char* slash = std::strrchr(paths[i], '/');
            files[i].name = slash != nullptr ? slash + 1 : paths[i];
            files[i].at = at;
            if (!readWhole(paths[i], held + at, ROOM - at, files[i].len)) {
                std::fprintf(stderr, "floors: cannot hold %s\n", paths[i]);
                return 1;
            }
            at += files[i].len;
            bySize[i] = i;
        }
        std::stable_sort(bySize, bySize + count, [](int x, int y) { return files[x].len > files[y].len; });
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    const bool done = !writing      ? readFloor(paths, total)
                      : threads > 0 ? writeThreadsFloor(argv[2], threads)
                                    : writeFloor(argv[2]);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
        std::perror("floors");
        return 1;
    }
    std::printf("%.3f\n", ms);
    return 0;
}
