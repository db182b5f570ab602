#pragma once

#include <map>
#include <mutex>

/** What one thread did last to each parameter, for the check once every thread has stopped. */
struct LastValues
{
    void record (int index, float value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[index] = value;
    }

    std::map<int, float> get()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return values;
    }

    std::mutex mutex;
    std::map<int, float> values;
};
