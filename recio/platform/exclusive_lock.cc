#include "recio/platform/exclusive_lock.h"

// A default mutex never fails to lock or unlock where the holder releases
// it (no error checks, no robustness): nothing to report.
void exclusive_lock::acquire() { pthread_mutex_lock(&mutex_); }

void exclusive_lock::release() { pthread_mutex_unlock(&mutex_); }
