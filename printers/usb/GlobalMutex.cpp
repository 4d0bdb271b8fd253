/*
 * Wraps a pthread mutex with default attributes: a failure to create or lock it becomes a
 * MutexException, while unlocking and destruction ignore the return code.
 */
#include "printers/usb/GlobalMutex.h"

#include "printers/usb/Exceptions.h"

GlobalMutex::GlobalMutex()
{
    if (pthread_mutex_init(&mutex, nullptr) != 0)
        throw MutexException("Intialization fails for mutex");
}

GlobalMutex::~GlobalMutex()
{
    pthread_mutex_destroy(&mutex);
}

void GlobalMutex::lock()
{
    if (pthread_mutex_lock(&mutex) != 0)
        throw MutexException("pthread_mutex_lock fails!!!");
}

void GlobalMutex::unlock()
{
    pthread_mutex_unlock(&mutex);
}
