#include "odds/commands.h"
#include "odds/options.h"
#include "version.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <pthread.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::string Run(int argc, char** argv) {
    std::ostringstream Out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view Arg = argv[i];
        if (Arg == "-h" || Arg == "--help") {
            return UsageText();
        }
        if (Arg == "--version") {
            return "vantrel-odds " VANTREL_VERSION "\n";
        }
    }
    const TOptions Options = ParseOptions(argc, argv);
    if (Options.Command == "hand") {
        RunHand(Options, Out);
    } else if (Options.Command == "table") {
        RunTable(Options, Out);
    } else if (Options.Command == "game") {
        RunGame(Options, Out);
    } else if (Options.Command == "strategy") {
        RunStrategy(Options, Out);
    } else if (Options.Command == "rounds") {
        RunRounds(Options, Out);
    } else {
        RunCensus(Options, Out);
    }
    if (!Out) {
        throw std::bad_alloc(); // a string stream fails only when its buffer cannot grow
    }
    return Out.str();
}

// Writes all of Text to standard output; false, with errno set, when it cannot.
bool WriteOut(std::string_view Text) {
    while (!Text.empty()) {
        // A pipe or terminal may take part of the text; what it took is cut off the front and the
        // rest is tried again.
        const ssize_t Written = ::write(STDOUT_FILENO, Text.data(), Text.size());
        // Interrupted by a signal before anything was written, which is no failure of the output.
        if (Written < 0 && errno == EINTR) {
            continue;
        }
        if (Written <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the message in main.
            // Stopping here also keeps the loop from turning without progress.
            errno = Written == 0 ? EIO : errno;
            return false;
        }
        Text.remove_prefix(static_cast<size_t>(Written));
    }
    return true;
}

// Reports with a fixed message and a bare write, since streams and strings might ask for the
// memory that has run out. _Exit leaves without running destructors or exit handlers.
[[noreturn]] void OutOfMemory() {
    static constexpr char Message[] = "vantrel-odds: out of memory\n";
    // The size less one leaves out the terminating zero byte.
    const ssize_t Written = ::write(STDERR_FILENO, Message, sizeof Message - 1);
    static_cast<void>(Written); // nothing more to be done
    std::_Exit(1);
}

} // namespace

// Sets up signals, the terminate handler and the stack size, then runs the command and maps its
// outcome to the exit status. The set-up must stay before Run, which starts the threads.
int main(int argc, char** argv) {
    // A closed pipe is then a failed write, reported as one, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // With memory so short that not even the exception for it can be made, the run-time
    // library ends the program with no exception active: that is running out of memory too.
    std::set_terminate([] {
        if (!std::current_exception()) {
            OutOfMemory();
        }
        // Reached with an exception that nothing caught, such as one of a type not handled below.
        std::abort();
    });
    // The work threads need little stack; the default of 8 MiB each would take the room of
    // the tables under a memory limit, and every thread started would make the game fail.
    pthread_attr_t Threads;
    // If the attributes cannot be had, the run goes on with the system's stack size.
    if (pthread_attr_init(&Threads) == 0) {
        // 256 << 10 is 262144 bytes, or 256 KiB, for each thread. Code that runs on the work
        // threads has to keep its local data well within that.
        pthread_attr_setstacksize(&Threads, size_t{256} << 10);
        // Changes the default for threads created from here on, so the code that starts them need
        // not pass attributes.
        pthread_setattr_default_np(&Threads);
        pthread_attr_destroy(&Threads);
    }
    std::string Text;
    try {
        Text = Run(argc, argv);
    } catch (const TUsageError& Error) {
        std::cerr << "vantrel-odds: " << Error.Message << "\nTry 'vantrel-odds --help'.\n";
        return 2;
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    // Nothing has reached standard output before this point, so a failure here is the one case in
    // which part of the answer may have been written.
    if (!WriteOut(Text)) {
        std::cerr << "vantrel-odds: cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
