// Starts a program under the running X server and prints, on one line, the time from
// just before its start to its first paint: the first drawing into its first mapped top-level
// window (reported by the X Damage extension, so the pixels are on the server), then its peak
// resident memory in kB once it has settled: no drawing and no CPU time for a while.
// Then it ends the program. Plain Xlib, so it costs the program it watches nothing.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace {

constexpr long long QuietNs = 300'000'000;
constexpr long long TimeoutNs = 20'000'000'000;

long long NowNs() {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<long long>(Now.tv_sec) * 1'000'000'000LL + Now.tv_nsec;
}

// The value of a "Name:  123 kB" line of /proc/PID/status, or -1.
long StatusKb(pid_t Pid, const std::string& Name) {
    std::ifstream File("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(File, Line)) {
        if (Line.rfind(Name + ":", 0) == 0) {
            return std::stol(Line.substr(Name.size() + 1));
        }
    }
    return -1;
}

// User plus system clock ticks used so far, fields 14 and 15 of /proc/PID/stat.
long long CpuTicks(pid_t Pid) {
    std::ifstream File("/proc/" + std::to_string(Pid) + "/stat");
    std::string Stat((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it do not.
    std::istringstream Rest(Stat.substr(Stat.rfind(')') + 2));
    std::string Field;
    long long Ticks = 0;
    for (int i = 3; i <= 15 && Rest >> Field; ++i) {
        if (i >= 14) {
            Ticks += std::stoll(Field);
        }
    }
    return Ticks;
}

// A window may be gone before its damage is watched; nothing else is expected to fail.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// Waits for an X event or until Deadline; false when the deadline came first.
bool WaitForEvent(Display* X, long long Deadline) {
    while (XPending(X) == 0) {
        const long long Left = Deadline - NowNs();
        if (Left <= 0) {
            return false;
        }
        timeval Wait{static_cast<time_t>(Left / 1'000'000'000),
                     static_cast<suseconds_t>(Left % 1'000'000'000 / 1000)};
        fd_set Read;
        FD_ZERO(&Read);
        FD_SET(ConnectionNumber(X), &Read);
        select(ConnectionNumber(X) + 1, &Read, nullptr, nullptr, &Wait);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_firstpaint PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    // A server just started may not take connections yet.
    Display* X = XOpenDisplay(nullptr);
    for (int Try = 0; X == nullptr && Try < 100; ++Try) {
        usleep(50'000);
        X = XOpenDisplay(nullptr);
    }
    if (X == nullptr) {
        const char* Name = std::getenv("DISPLAY");
        std::fprintf(stderr, "bench_firstpaint: cannot open X display %s\n",
                     Name != nullptr ? Name : "(unset)");
        return 1;
    }
    int DamageEvent = 0;
    int DamageError = 0;
    if (!XDamageQueryExtension(X, &DamageEvent, &DamageError)) {
        std::fprintf(stderr, "bench_firstpaint: the X server has no Damage extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Window Root = DefaultRootWindow(X);
    // Top-level windows are created as children of the root when no window manager runs.
    XSelectInput(X, Root, SubstructureNotifyMask);
    XSync(X, False);

    const long long Started = NowNs();
    pid_t Child = 0;
    if (const int Error = posix_spawn(&Child, argv[1], nullptr, nullptr, argv + 1, environ)) {
        std::fprintf(stderr, "bench_firstpaint: cannot start %s: error %d\n", argv[1], Error);
        return 1;
    }

    // Damage is watched from each window's creation, so no drawing can come before it.
    std::set<Window> Created;
    Window Shown = None;
    long long FirstPaint = -1;
    long long LastDamage = 0;
    bool Failed = false;
    while (true) {
        const long long Deadline = FirstPaint < 0 ? Started + TimeoutNs : LastDamage + QuietNs;
        if (!WaitForEvent(X, Deadline)) {
            if (FirstPaint < 0) {
                std::fprintf(stderr, "bench_firstpaint: %s drew nothing in time\n", argv[1]);
                Failed = true;
                break;
            }
            // Quiet on the screen; settled once the CPU is quiet too.
            const long long Ticks = CpuTicks(Child);
            usleep(QuietNs / 1000);
            if (XPending(X) == 0 && CpuTicks(Child) == Ticks) {
                break;
            }
            LastDamage = NowNs();
            continue;
        }
        XEvent Event;
        XNextEvent(X, &Event);
        if (Event.type == CreateNotify && Event.xcreatewindow.parent == Root) {
            Created.insert(Event.xcreatewindow.window);
            XDamageCreate(X, Event.xcreatewindow.window, XDamageReportRawRectangles);
        } else if (Event.type == MapNotify && Shown == None &&
                   Created.count(Event.xmap.window) != 0) {
            Shown = Event.xmap.window;
        } else if (Event.type == DamageEvent + XDamageNotify) {
            const auto& Damage = reinterpret_cast<const XDamageNotifyEvent&>(Event);
            if (Damage.drawable == Shown && FirstPaint < 0) {
                FirstPaint = NowNs();
            }
            LastDamage = NowNs();
        }
    }

    long Peak = -1;
    if (!Failed) {
        Peak = StatusKb(Child, "VmHWM");
        std::printf("%.3f %ld\n", double(FirstPaint - Started) / 1e6, Peak);
    }
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    XCloseDisplay(X);
    return Failed || Peak < 0 ? 1 : 0;
}
