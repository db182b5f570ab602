/*
 * Keeps per-thread counts of heap calls and lets each guard report the difference since it was
 * built. Depending on the build, calls reach noteAllocation and noteRelease through sanitizer
 * hooks or through the malloc family defined below, which forwards to the C library. Both count
 * only while the calling thread has a live guard. The totals are never reset, so guards can nest.
 */
#include "AllocationGuard.h"

#include <cstddef>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // The sanitizers bring their own allocator, which must not be bypassed; they report to hooks.
 #define QUENWIRTH_ALLOCATION_HOOKS 1

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
#else
// The C library's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#endif

namespace
{
    // Initial-exec: reading these must never allocate, not even on first use.
    __attribute__ ((tls_model ("initial-exec"))) thread_local int armed = 0;
    __attribute__ ((tls_model ("initial-exec"))) thread_local int allocations = 0;
    __attribute__ ((tls_model ("initial-exec"))) thread_local int releases = 0;

    // Runs inside the allocator itself, so allocating here would re-enter it.
    void noteAllocation()   { if (armed > 0) ++allocations; }
    void noteRelease()      { if (armed > 0) ++releases; }
}

//==============================================================================
AllocationGuard::AllocationGuard()
    : allocationsBefore (allocations), releasesBefore (releases)
{
   #if QUENWIRTH_ALLOCATION_HOOKS
    // The static local registers the hooks once per process, however many guards are built; they
    // stay installed, and armed decides whether they count.
    static const auto installed = __sanitizer_install_malloc_and_free_hooks ([] (const volatile void*, std::size_t) { noteAllocation(); },
                                                                             [] (const volatile void*) { noteRelease(); });
    (void) installed;
   #endif

    // A depth rather than a flag: when an inner guard ends, 2 drops to 1 and the outer one goes on
    // counting.
    ++armed;
}

AllocationGuard::~AllocationGuard()
{
    --armed;
}

// With 5 allocations at construction and 8 now, this gives 3. The totals are thread-local, so ask
// on the thread that built the guard.
int AllocationGuard::getAllocations() const     { return allocations - allocationsBefore; }
int AllocationGuard::getReleases() const        { return releases - releasesBefore; }

//==============================================================================
#if ! QUENWIRTH_ALLOCATION_HOOKS
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size) noexcept
    {
        // Counts as one allocation even when the old block is moved or freed; no release is noted.
        noteAllocation();
        return __libc_realloc (block, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        // Noted before the alignment check, so a rejected call counts too. An alignment of 24 is
        // rejected, as 24 & 23 is 16.
        noteAllocation();

        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        *result = __libc_memalign (alignment, size);
        // A null result for size 0 is success, not lack of memory.
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* block) noexcept
    {
        // Freeing null releases nothing, so it is not counted.
        if (block != nullptr)
            noteRelease();

        __libc_free (block);
    }
}
#endif
