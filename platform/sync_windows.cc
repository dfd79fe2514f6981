#include <windows.h>

#include "platform/sync.h"

namespace platform {
namespace {
// The system's types are one pointer each, all zero when unused, as the
// members that stand for them.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "the system's lock and condition are a pointer wide");

PSRWLOCK SystemLock(void*& lock) { return reinterpret_cast<PSRWLOCK>(&lock); }
PCONDITION_VARIABLE SystemCondition(void*& condition) {
  return reinterpret_cast<PCONDITION_VARIABLE>(&condition);
}
}  // namespace

void TMutex::lock() { ::AcquireSRWLockExclusive(SystemLock(Lock_)); }
void TMutex::unlock() { ::ReleaseSRWLockExclusive(SystemLock(Lock_)); }

void TCondition::wait(std::unique_lock<TMutex>& lock) {
  // With no time limit it returns only once woken, holding the lock again.
  ::SleepConditionVariableSRW(SystemCondition(Condition_), SystemLock(lock.mutex()->Lock_),
                              INFINITE, 0);
}
void TCondition::WaitAtMost(std::unique_lock<TMutex>& lock, unsigned long milliseconds) {
  ::SleepConditionVariableSRW(SystemCondition(Condition_), SystemLock(lock.mutex()->Lock_),
                              milliseconds, 0);
}
void TCondition::notify_one() { ::WakeConditionVariable(SystemCondition(Condition_)); }
void TCondition::notify_all() { ::WakeAllConditionVariable(SystemCondition(Condition_)); }

}  // namespace platform
