#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

/** Runs a function on a new thread with a stack of the given size and waits for it to end.
    Hosts restore projects on threads whose stacks are far smaller than a main thread's. */
inline bool runWithStackSize (std::size_t stackBytes, std::function<void()> function)
{
    pthread_attr_t attributes;

    if (pthread_attr_init (&attributes) != 0)
        return false;

    pthread_t thread;
    const auto started = pthread_attr_setstacksize (&attributes, stackBytes) == 0
                      && pthread_create (&thread, &attributes,
                                         [] (void* f) -> void* { (*static_cast<std::function<void()>*> (f))(); return nullptr; },
                                         &function) == 0;
    pthread_attr_destroy (&attributes);

    if (started)
        pthread_join (thread, nullptr);

    return started;
}

/** The stack of a thread that many hosts give their workers. */
constexpr std::size_t smallStackBytes = 256 * 1024;
