// Names the calling thread for debuggers and `ps -L`; Linux keeps the last 15 characters of the
// reverse-DNS label, which is the part that tells the threads apart.
#pragma once

#include <pthread.h>

#include <string>

inline void setCurrentThreadName(const std::string& label)
{
    constexpr size_t kMaxLength = 15;  // kernel limit without the terminating zero
    std::string name = label.size() > kMaxLength ? label.substr(label.size() - kMaxLength) : label;
    pthread_setname_np(pthread_self(), name.c_str());
}
