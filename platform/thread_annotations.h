#pragma once
// Clang's thread-safety annotations, so that the clang build checks at compile time that
// members marked as guarded are only touched with their lock held (-Wthread-safety). Other
// compilers see nothing.
#if defined(__clang__)
#define TAVORO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TAVORO_THREAD_ANNOTATION(x)
#endif

// A class that is a lock.
#define CAPABILITY(name) TAVORO_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY TAVORO_THREAD_ANNOTATION(scoped_lockable)
// A member read or written only with the lock held.
#define GUARDED_BY(lock) TAVORO_THREAD_ANNOTATION(guarded_by(lock))
// A pointer member whose target is read or written only with the lock held.
#define PT_GUARDED_BY(lock) TAVORO_THREAD_ANNOTATION(pt_guarded_by(lock))
// A lock that is only taken while the named ones are held (or never with them held, before):
// the documented order of two locks, checked where both are taken (-Wthread-safety-beta).
#define ACQUIRED_AFTER(...) TAVORO_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) TAVORO_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
// A function that must be called with the lock held.
#define REQUIRES(...) TAVORO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that must be called without the lock (it takes it, or waits for its holders).
#define EXCLUDES(...) TAVORO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TAVORO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TAVORO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TAVORO_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// A function that returns the lock it names (an accessor of a private lock).
#define RETURN_CAPABILITY(x) TAVORO_THREAD_ANNOTATION(lock_returned(x))
// For the few functions whose locking the analysis cannot follow; say why beside each use.
#define NO_THREAD_SAFETY_ANALYSIS TAVORO_THREAD_ANNOTATION(no_thread_safety_analysis)
#define REQUIRES_SHARED(...) TAVORO_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) TAVORO_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) TAVORO_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) TAVORO_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
