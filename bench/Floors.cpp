// The floors the benchmark holds a run and --verify against, for files
// given by their paths:
//   floors write DEST FILE...  their bytes, read into memory first, written
//                              into folder DEST, a fresh one, as a run writes
//                              a test: under an O_EXCL temporary name in
//                              1 MiB write(2) calls, then renamed to the
//                              file's own name;
//   floors read FILE...        the files read with 1 MiB read(2) calls.
// Prints the milliseconds of that part alone, the start of the process
// and the reading beforehand left out.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 20;
// Room for a set; a bigger one is refused.
constexpr std::size_t ROOM = std::size_t{256} << 20;
constexpr int MOST_FILES = 256;

char held[ROOM];
char block[BLOCK];

struct File {
    const char* name;  // after the last '/'
    std::size_t at, len;
};

File files[MOST_FILES];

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

bool writeFloor(const char* dest, int count)
{
    for (int i = 0; i < count; ++i) {
        char temp[4096], target[4096];
        std::snprintf(temp, sizeof temp, "%s/%s.floor.tmp", dest, files[i].name);
        std::snprintf(target, sizeof target, "%s/%s", dest, files[i].name);
        const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        const bool written = writeAll(fd, held + files[i].at, files[i].len);
        if (close(fd) != 0 || !written || rename(temp, target) != 0) return false;
    }
    return true;
}

bool readFloor(char** paths, int count, std::size_t& total)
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
    const bool writing = argc > 3 && std::strcmp(argv[1], "write") == 0;
    const bool reading = argc > 2 && std::strcmp(argv[1], "read") == 0;
    char** paths = argv + (writing ? 3 : 2);
    const int count = argc - (writing ? 3 : 2);
    if ((!writing && !reading) || count > MOST_FILES) {
        std::fprintf(stderr, "usage: floors write DEST FILE... | floors read FILE... (at most %d files)\n",
                     MOST_FILES);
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
        }
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    const bool done = writing ? writeFloor(argv[2], count) : readFloor(paths, count, total);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
        std::perror("floors");
        return 1;
    }
    std::printf("%.3f\n", ms);
    return 0;
}
