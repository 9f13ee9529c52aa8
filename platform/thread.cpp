/*
 * Runs a function on a new POSIX thread whose stack is at least kMinThreadStack and rounded up to
 * whole pages, and joins it later. StartThread hands the function and argument to Run in a heap
 * Start record; Run takes ownership and blocks the handled signals before calling the function.
 */
#include "platform/thread.h"

#include <unistd.h>

#include <memory>
#include <system_error>

#include "platform/signals.h"

namespace platform {
namespace {

struct Start {
  ThreadFunc Func;
  void* Arg;
};

// Entry point of each thread; the unique_ptr frees the record when the function returns.
void* Run(void* p) {
  std::unique_ptr<Start> start(static_cast<Start*>(p));
  signals::BlockInThisThread();
  start->Func(start->Arg);
  return nullptr;
}

}  // namespace

ThreadId StartThread(ThreadFunc func, std::size_t stackSize, void* arg) {
  std::size_t size = stackSize < kMinThreadStack ? kMinThreadStack : stackSize;
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) {
    std::size_t p = static_cast<std::size_t>(page);
    // Rounds up to whole pages: with 4096-byte pages, 300000 bytes becomes 74 pages, 303104 bytes.
    size = (size + p - 1) / p * p;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, size);
  ThreadId id;
  auto start = std::make_unique<Start>(Start{func, arg});
  // A failed setstacksize skips pthread_create, and its code is the one thrown.
  if (rc == 0) rc = pthread_create(&id.Handle, &attr, Run, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a thread");
  // Only reached after pthread_create succeeded; on any failure the unique_ptr still frees the
  // record, while on success Run deletes it.
  start.release();  // the thread owns it now
  id.Valid = true;
  return id;
}

void WaitThread(ThreadId id) {
  if (id.Valid) pthread_join(id.Handle, nullptr);
}

}  // namespace platform
