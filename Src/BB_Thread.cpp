#include "Src/BB_Thread.h"

#include "Src/BB_Exception.h"
#include "Src/BB_Log.h"

namespace {

constexpr int kDestructorWaitMs = 1000;

} // namespace

BB_Thread::BB_Thread(std::string name, int priority) : m_priority(priority), m_name(std::move(name)) {}

BB_Thread::~BB_Thread()
{
    Stop(kDestructorWaitMs);
}

void BB_Thread::Start(int argument)
{
    if (m_thread) {
        return;
    }
    m_argument = argument;
    // Suspended, so that it never runs at another priority.
    m_thread.reset(CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, nullptr));
    if (!m_thread) {
        BB_THROW(BB_CODE_THREAD, "Can't create thread.");
    }
    SetThreadPriority(m_thread.get(), m_priority);
    SetRunning(true);
    ResumeThread(m_thread.get());
}

void BB_Thread::Stop(int timeoutMs)
{
    SetRunning(false);
    SetEvent(m_stopEvent.get());
    try {
        WaitForFinish(timeoutMs);
    } catch (...) {
        BB_LOG(SEVERITY_DEBUG, LOGMASK_LIBRARY, "Stop thread '%s' fails.", m_name.c_str());
    }
    m_thread.reset();
}

DWORD WINAPI BB_Thread::ThreadProc(void* object)
{
    auto* thread = static_cast<BB_Thread*>(object);
    thread->Run(thread->m_argument);
    return 0;
}

void BB_Thread::Run(int argument)
{
    BB_Log::GetInstance()->RegisterThread(__FILE_NAME__, __LINE__, m_name.c_str());
    OnStart();
    while (IsRunning()) {
        Sleep(0);
        Execute(argument);
    }
    OnExit();
    BB_LOG(SEVERITY_DEBUG, LOGMASK_LIBRARY, "Thread '%s' exits.", m_name.c_str());
}

void BB_Thread::WaitForFinish(int timeoutMs)
{
    if (!m_thread) {
        return;
    }
    const DWORD result = WaitForSingleObject(m_thread.get(), static_cast<DWORD>(timeoutMs));
    if (result == WAIT_OBJECT_0) {
        return;
    }
    const DWORD error = GetLastError();
    TerminateThread(m_thread.get(), 0);

    if (result == WAIT_TIMEOUT) {
        BB_THROW(BB_CODE_THREAD, "Time out when waiting for the thread to finish (%s).", m_name.c_str());
    }
    if (result == WAIT_ABANDONED) {
        BB_THROW(BB_CODE_THREAD, "Abandoned waiting for the thread to finish (%s).", m_name.c_str());
    }
    BB_THROW(BB_CODE_THREAD, "Failed when waiting for the thread to finish: %d", static_cast<int>(error));
}
