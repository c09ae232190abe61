#include "Platform/Dispatch/SelfOwnedThread.h"

#include <mutex>
#include <vector>
#include "Platform/Dispatch/Mutex.h"

namespace {

// The threads handed over by the destructors that ran on them. Joined outside the lock: a thread that is
// ending may be handing itself over at the same time, also while the program's exit joins the others.
class EndedThreads {
public:
    void add(std::thread thread)
    {
        MutexLock lock(m_mutex);
        if (m_closed) {
            thread.detach();  // the exit has joined the others already; the process ends with this one
            return;
        }
        m_threads.push_back(std::move(thread));
    }
    void joinAll()
    {
        std::vector<std::thread> threads;
        {
            MutexLock lock(m_mutex);
            threads.swap(m_threads);
        }
        for (auto& thread : threads)
            thread.join();
    }
    // At the exit: joins until no thread is left, also those handed over while the others were joined,
    // then detaches the later ones.
    void joinAllAndClose()
    {
        for (;;) {
            joinAll();
            MutexLock lock(m_mutex);
            if (m_threads.empty()) {
                m_closed = true;
                return;
            }
        }
    }

private:
    Mutex m_mutex;
    std::vector<std::thread> m_threads GUARDED_BY(m_mutex);
    bool m_closed GUARDED_BY(m_mutex) = false;
};

struct ExitJoiner {
    EndedThreads& threads;
    ~ExitJoiner() { threads.joinAllAndClose(); }
};

EndedThreads& endedThreads()
{
    // Never destroyed: a thread may still hand itself over after the exit's joins, and a vector that holds
    // a joinable thread must never be destroyed.
    static EndedThreads* threads = new EndedThreads;
    static ExitJoiner joiner{*threads};  // destroyed at exit, joining what is left
    return *threads;
}

}  // namespace

SelfOwnedThread::~SelfOwnedThread()
{
    if (!m_thread.joinable())
        return;
    if (isCurrent())
        endedThreads().add(std::move(m_thread));
    else
        m_thread.join();
}

void SelfOwnedThread::start(std::function<void()> work)
{
    joinEndedThreads();
    m_thread = std::thread(std::move(work));
}

bool SelfOwnedThread::joinUnlessCurrent()
{
    if (!m_thread.joinable())
        return true;
    if (isCurrent())
        return false;
    m_thread.join();
    return true;
}

void SelfOwnedThread::joinEndedThreads() { endedThreads().joinAll(); }
