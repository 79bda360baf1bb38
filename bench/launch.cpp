// Starts a program with its launch time in the environment, waits for it and prints its
// peak memory, so the program's own clock starts before the loader maps a single library.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

extern char** environ;

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_launch PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const long long Launched = static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec;
    setenv("VANTREL_BENCH_LAUNCHED_NS", std::to_string(Launched).c_str(), 1);

    pid_t Child = 0;
    if (const int Error = posix_spawn(&Child, argv[1], nullptr, nullptr, argv + 1, environ)) {
        std::fprintf(stderr, "bench_launch: cannot start %s: error %d\n", argv[1], Error);
        return 1;
    }
    int Status = 0;
    rusage Usage{};
    if (wait4(Child, &Status, 0, &Usage) != Child) {
        std::perror("bench_launch: wait4");
        return 1;
    }
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "bench_launch: %s failed (status %d)\n", argv[1], Status);
        return 1;
    }
    // Kilobytes on Linux.
    std::printf("%ld\n", Usage.ru_maxrss);
    return 0;
}
