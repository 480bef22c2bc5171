#include "simulator/wine_device/bridge.h"

#include "simulator/model/driver.h"
#include "simulator/wine_device/remote_codes.h"

#include <cstring>

namespace {

using namespace sim;

/// Never destroyed: its thread could not be joined while the process ends.
Driver& TheDriver()
{
    static auto* const driver = new Driver;
    return *driver;
}

template <class Argument>
Outcome Apply(void (Driver::*operation)(const Argument&), const Request& request)
{
    Argument argument;
    if (request.inputSize != sizeof argument) {
        return std::nullopt;
    }
    std::memcpy(&argument, request.buffer.data(), sizeof argument);
    (TheDriver().*operation)(argument);
    return 0;
}

Outcome Give(const void* data, std::size_t size, const Request& request)
{
    if (size > request.outputSize) {
        return std::nullopt;
    }
    std::memcpy(request.buffer.data(), data, size);
    return size;
}

Outcome AnswerRemote(const Request& request)
{
    switch (request.code) {
    case kRemoteReset: return Apply(&Driver::Reset, request);
    case kRemoteConfigure: return Apply(&Driver::Configure, request);
    case kRemoteAddFault: return Apply(&Driver::AddFault, request);
    case kRemoteInject: return Apply(&Driver::Inject, request);
    case kRemoteInspect: {
        const State state = TheDriver().Inspect();
        return Give(&state, sizeof state, request);
    }
    case kRemoteTakeJournal: {
        std::string text;
        for (const std::string& line : TheDriver().TakeJournal()) {
            text += line + '\n';
        }
        return Give(text.data(), text.size(), request);
    }
    default: return std::nullopt;
    }
}

} // namespace

void SimSubmit(void* token, unsigned long code, unsigned char* buffer, unsigned long inputSize,
               unsigned long outputSize, void (*complete)(void* token, long count))
{
    const auto report = [=](Outcome outcome) { complete(token, outcome ? static_cast<long>(*outcome) : -1); };
    Request request{token, code, {buffer, std::max(inputSize, outputSize)}, inputSize, outputSize, report};
    if (code >= kRemoteReset) {
        report(AnswerRemote(request));
    } else {
        TheDriver().Submit(std::move(request));
    }
}

void SimCancel(void* token)
{
    TheDriver().Cancel(token);
}
