#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The game saves nothing, so a teardown cut short loses nothing, while one that never ends
// keeps a process behind the closed window. Once armed, the process ends with the status it
// was armed with should the limit pass before this object is destroyed; a teardown that
// finishes in time runs whole, and the checks made at exit still run after it.
class TTeardownLimit {
public:
    explicit TTeardownLimit(std::chrono::milliseconds Limit) : Limit(Limit) {}
    ~TTeardownLimit();
    TTeardownLimit(const TTeardownLimit&) = delete;
    TTeardownLimit& operator=(const TTeardownLimit&) = delete;

    void Arm(int Status);

private:
    const std::chrono::milliseconds Limit;
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;
    std::thread Watch;
};
