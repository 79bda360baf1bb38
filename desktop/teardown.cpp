#include "desktop/teardown.h"

#include <cstdlib>
#include <system_error>

TTeardownLimit::~TTeardownLimit() {
    {
        const std::lock_guard Lock(Mutex);
        Done = true;
    }
    Finished.notify_one();
    if (Watch.joinable()) {
        Watch.join();
    }
}

void TTeardownLimit::Arm(int Status) {
    try {
        Watch = std::thread([this, Status] {
            std::unique_lock Lock(Mutex);
            if (!Finished.wait_for(Lock, Limit, [this] { return Done; })) {
                // Not exit(): the handlers it runs could wait on the very teardown that hangs.
                std::_Exit(Status);
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: the teardown runs unwatched, as it would without this.
    }
}
