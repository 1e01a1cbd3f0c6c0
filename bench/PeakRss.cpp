// Runs a command and prints the peak resident memory of its process, in KiB.
// A launcher of its own because a child's peak counts the memory of the
// process it was forked from; this one holds little, so the figure is at
// most that much above the command's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: peak-rss COMMAND [ARG...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage child{};
    if (pid < 0 || wait4(pid, &status, 0, &child) != pid) return 2;
    std::printf("%ld\n", child.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
