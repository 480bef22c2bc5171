#pragma once

#include "Src/BB_Thread.h"
#include "vekusbdrv/usb/usbendpointshell.h"

/// Logs the adapter's debug text, one packet a second.
class CUsbDebugThrd final : public CUsbEndpointShell, public BB_Thread {
public:
    CUsbDebugThrd(int outNumber, int inNumber, std::string name, int priority);
    ~CUsbDebugThrd() override { Stop(kNoTimeLimit); }

    int GetDebugLoops() const { return m_debugLoops; }

private:
    void Execute(int argument) override;

    std::atomic<int> m_debugLoops = 0;
};
