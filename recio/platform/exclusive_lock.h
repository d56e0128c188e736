// A lock one thread of the process holds at a time, for state that every
// thread of a piece of work reads and only the holder sets.
#pragma once

#include <pthread.h>

class exclusive_lock {
public:
    exclusive_lock() = default;
    exclusive_lock(const exclusive_lock&) = delete;
    exclusive_lock& operator=(const exclusive_lock&) = delete;

    // Waits until no other thread holds it, then holds it.
    void acquire();
    // Lets it go: the holder only.
    void release();

private:
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
};
