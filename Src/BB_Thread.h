#pragma once

#include "platform/win32/handle.h"

#include <atomic>
#include <string>

/// A named worker thread that runs Execute again and again until it is stopped. Its owner calls Start
/// and Stop, and stops it before deleting it: the base destructor comes too late for a derived class.
class BB_Thread {
public:
    static constexpr int kNoTimeLimit = -1;

    BB_Thread(std::string name, int priority);
    BB_Thread(const BB_Thread&) = delete;
    BB_Thread& operator=(const BB_Thread&) = delete;
    virtual ~BB_Thread();

    /// Does nothing while the thread runs. Throws a BB_Exception when no thread can be created.
    void Start(int argument);

    /// Waits for the current pass to end, and terminates the thread when the time runs out. Never throws.
    void Stop(int timeoutMs);

    bool IsRunning() const { return m_running; }

protected:
    // These run on the worker thread. Execute sets the pace: one that never waits makes the thread spin.
    virtual void OnStart() {}
    virtual void Execute(int argument) = 0;
    virtual void OnExit() {}

private:
    static DWORD WINAPI ThreadProc(void* object);
    void Run(int argument);
    void SetRunning(bool running) { m_running = running; }
    void WaitForFinish(int timeoutMs);

    win32::Handle m_thread;
    win32::Handle m_stopEvent = win32::CreateAutoResetEvent();
    int m_argument = 0;
    std::atomic<bool> m_running = false;
    int m_priority;
    std::string m_name;
};
