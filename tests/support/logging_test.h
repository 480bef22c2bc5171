#pragma once

#include "Src/BB_Log.h"
#include "tests/support/basics.h"
#include "tests/support/log_spies.h"

#include <gmock/gmock.h>

/// The import table's entry, through which all code in this program calls CreateThread.
extern "C" decltype(&CreateThread) importedCreateThread asm("__imp__CreateThread@24");

namespace support {

/// Gives each test an empty HKEY_LOCAL_MACHINE of its own and a fresh, unconfigured log.
class FreshLogTest : public testing::Test {
protected:
    FreshLogTest()
    {
        RegCreateKeyA(HKEY_CURRENT_USER, m_keyName.c_str(), &m_key);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_key);
        CloseLog();
    }

    ~FreshLogTest() override
    {
        CloseLog();
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeA(HKEY_CURRENT_USER, m_keyName.c_str());
    }

    static void StartLog(const LogSettings& settings = {})
    {
        WriteLogSettings(settings);
        InitLog();
    }
    static void InitLog() { BB_Log::GetInstance()->Init("caller.cpp", 7, kLogSettingsKey); }
    static void CloseLog() { BB_Log::GetInstance()->ReleasePermanentReference(); }

private:
    std::string m_keyName = "Software\\VekTest" + std::to_string(GetCurrentProcessId());
    HKEY m_key = nullptr;
};

/// The same with the log running, for LogMessages to read.
class LoggingTest : public FreshLogTest {
protected:
    LoggingTest() { StartLog(); }
};

/// CreateThread fails while this lives.
class NoNewThreads {
public:
    NoNewThreads()
    {
        DWORD protection = 0;
        VirtualProtect(&importedCreateThread, sizeof importedCreateThread, PAGE_READWRITE, &protection);
        importedCreateThread = Refuse;
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
    ~NoNewThreads() { importedCreateThread = m_real; }

private:
    static HANDLE WINAPI Refuse(SECURITY_ATTRIBUTES*, SIZE_T, LPTHREAD_START_ROUTINE, void*, DWORD, DWORD*)
    {
        return nullptr;
    }

    decltype(&CreateThread) m_real = importedCreateThread;
};

} // namespace support
