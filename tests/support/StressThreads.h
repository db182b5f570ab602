#pragma once

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

/** Threads that each run a body over and over, with a random source of their own, until
    runFor has passed. Declared after what the bodies touch, so they stop before it goes. */
class StressThreads
{
public:
    StressThreads (unsigned seedStepToUse, unsigned seedOffsetToUse)
        : seedStep (seedStepToUse), seedOffset (seedOffsetToUse)
    {
    }

    ~StressThreads()
    {
        stopAll();
    }

    template <typename Body>
    void spawn (Body body)
    {
        const auto seed = (unsigned) threads.size() * seedStep + seedOffset;

        threads.emplace_back ([this, body, seed]
        {
            std::mt19937 random (seed);

            while (! stop.load())
                body (random);
        });
    }

    void runFor (std::chrono::milliseconds duration)
    {
        std::this_thread::sleep_for (duration);
        stopAll();
    }

private:
    void stopAll()
    {
        stop = true;

        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }

    const unsigned seedStep, seedOffset;
    std::vector<std::thread> threads;
    std::atomic<bool> stop { false };
};
