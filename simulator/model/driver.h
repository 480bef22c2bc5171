#pragma once

#include "platform/win32/slim_lock.h"
#include "simulator/model/adapter.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace sim {

/// The number of bytes that come back, or nothing for a failure.
using Outcome = std::optional<std::size_t>;

/// A buffered device-control request.
struct Request {
    const void* token; ///< Names the request for Cancel.
    unsigned long code;
    std::span<std::uint8_t> buffer; ///< Holds the input and receives the output.
    std::size_t inputSize;
    std::size_t outputSize;
    /// Called once, on any thread, perhaps before Submit returns, and never under the driver's lock.
    std::function<void(Outcome)> complete;
};

/// The USB driver with one simulated adapter attached. It refuses, and counts as a violation, every
/// request whose layout is not exactly right. Any thread may call it.
class Driver {
public:
    explicit Driver(const Settings& settings = {}) : m_adapter(settings) {}
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver();

    void Submit(Request request);
    void Cancel(const void* token);

    // --- For tests ---

    /// Back to the state of a new adapter.
    void Reset(const Settings& settings);
    void Configure(const Settings& settings);
    void AddFault(const Fault& fault);
    void Inject(const Packet& packet);
    bool IsPlugged();
    State Inspect();
    Bytes ReadRam(std::size_t size);
    std::vector<std::string> TakeJournal();

private:
    struct Transfer {
        Request request;
        std::uint8_t endpoint;
    };

    template <class Action>
    void Locked(Action action);
    void Finish(Request& request, Outcome outcome);
    void FailTransfers(const std::function<bool(const Transfer&)>& which);
    void DeliverPackets();
    void Poll();

    Outcome Answer(Request& request);
    Outcome AnswerUnconfirmed(Request& request);
    void StartTransfer(Request& request);
    Handshake ControlTransfer(View setup, std::span<std::uint8_t>& data);
    bool HasPipe(std::uint8_t endpoint) const;
    Outcome Refuse(const Request& request);

    win32::SlimLock m_lock;
    Adapter m_adapter;
    std::uint8_t m_altSetting = 0;
    std::list<Transfer> m_pending;
    std::vector<std::function<void()>> m_completions; ///< Run once the lock is released.
    std::atomic<bool> m_stopping = false;
    std::thread m_poller{&Driver::Poll, this};
};

} // namespace sim
