// Threads: start a function in a thread of its own and wait for its end.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace platform {

using ThreadFunc = void (*)(void* arg);

// A started thread; Valid is false for a default-constructed one.
struct ThreadId {
  pthread_t Handle{};
  bool Valid = false;
};

// Smallest stack a thread gets, whatever is asked for: the C library, the
// sanitizers and a signal handler all need room.
constexpr std::size_t kMinThreadStack = 256 * 1024;

// Starts Func(Arg) in a new thread with a stack of StackSize bytes (at least
// kMinThreadStack). The thread does not receive the signals that the main
// thread handles (Ctrl-C, Ctrl-Z and the like). Throws std::system_error
// when the thread cannot be started.
ThreadId StartThread(ThreadFunc func, std::size_t stackSize, void* arg);

// Waits until the thread has ended. Precondition: Id came from StartThread
// and was not waited for yet.
void WaitThread(ThreadId id);

}  // namespace platform
