#pragma once

//==============================================================================
/** Counts the heap allocations and releases that this thread makes while the
    guard lives. Every malloc family call in the test program passes through the
    counters, so allocations made by operator new and by the framework's heap
    blocks are seen alike. */
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    int getAllocations() const;
    int getReleases() const;

private:
    int allocationsBefore, releasesBefore;

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;
};
