// Measures the released DLLs. Emulation distorts times, so each has a baseline from the same run.
#include "Src/BB_ThreadSafe.h"
#include "novram_manager/items/parameter_names.h"
#include "simulator/wine_device/remote_device.h"
#include "tests/bench/figures.h"
#include "tests/support/com_client.h"
#include "tests/support/log_spies.h"

#include <TreskoNovramManager.h>
#include <VekUsbDrv.h>
#include <tlhelp32.h>

#include <algorithm>
#include <stdexcept>

using namespace bench;
using namespace support;
using Driver = com::Ptr<IVekDrv>;

namespace {

// Both the number of frames to wait for and the number of indexes read back, so index 89999 must
// exist once Record returns.
constexpr int kFullBuffer = 90000;
constexpr sim::Settings kFlood{.modules = 0, .samplePeriodMs = 0};

// The exception ends the whole run: main catches it, prints the reason and returns 1, so the
// measurements after it are not made.
void Require(bool condition, const char* what)
{
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// Takes its own copy, so sorting leaves the caller's order alone. Of 41 values it gives index 20,
// the true middle; of 1000 it gives index 500, the upper of the two middle ones. The list must not
// be empty.
double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Makes a new driver object for each call, so a caller that keeps the result only within one
// statement also disconnects at its end.
Driver Connect(const LoadedServer& server)
{
    Driver driver = server.Create<IVekDrv>(CLSID_CVekDrv);
    Require(ResultOf(driver, &IVekDrv::DrvConnect, 0, 0) == 1, "cannot connect");
    // Bit 0 of CommInfo has to clear before recording makes sense; a successful DrvConnect alone
    // does not show that.
    Require(Eventually([&] { return (ResultOf(driver, &IVekDrv::get_CommInfo) & 1) == 0; }), "no converter");
    return driver;
}

/// Gives the frames per second.
double Record(const Driver& driver, int frames)
{
    Require(ResultOf(driver, &IVekDrv::StartRecord) == 1, "cannot record");
    // Frames that were counted before the clock started must not raise the rate. With first = 4
    // and last = 1510 after 0.5 s, the rate is 1506 / 0.5 = 3012.
    const LONG first = ResultOf(driver, &IVekDrv::get_RecordCount);
    LONG last = first;
    const double seconds = SecondsFor([&] {
        // The count is polled every 10 ms and may overshoot the target, so the rate uses the last
        // count read and not the target. If the target is already reached at the start, the loop
        // does not run and the rate is 0, which matters only to callers that use it.
        while (last < frames) {
            Sleep(10);
            last = ResultOf(driver, &IVekDrv::get_RecordCount);
        }
    });
    return (last - first) / seconds;
}

/// The driver's overlapped reads, made by hand, from a device that is already streaming.
class BareReader {
public:
    void Read() const
    {
        // Has to stay alive until the read has completed, as do the OVERLAPPED and the count. The
        // wait at the end of this method ensures that.
        std::array<BYTE, 38 + 64> buffer{};
        buffer[13] = 0x86;
        // These two bytes repeat the sizes that make up the buffer, 38 and then 64, and must
        // change together with it.
        buffer[30] = 38;
        buffer[34] = 64;
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_event.get();
        DWORD count = 0;
        // The result is not looked at here, because an overlapped call normally returns FALSE
        // while it is still pending. GetOverlappedResult waits and gives the real outcome.
        DeviceIoControl(m_device.get(), 0x220024, buffer.data(), buffer.size(), buffer.data(), buffer.size(),
                        &count, &overlapped);
        Require(GetOverlappedResult(m_device.get(), &overlapped, &count, TRUE), "a bare read failed");
    }

    /// With the calls that the receive thread must make for each frame: a yield and two mutexes.
    void ReadGuarded() const
    {
        Sleep(0);
        {
            // The first mutex is held for the whole read and released before the second is taken,
            // so the two are never held together.
            const BB_Guard guard(m_pipes);
            Read();
        }
        const BB_Guard guard(m_samples);
    }

private:
    // Without FILE_FLAG_OVERLAPPED the handle would not do the overlapped reads that this class is
    // meant to imitate.
    win32::Handle m_device{CreateFileA(sim::RemoteDevice::kPath, GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OVERLAPPED, nullptr)};
    // A manual-reset event can serve one read after another, since starting an overlapped
    // operation resets it.
    win32::Handle m_event{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    BB_ThreadSafe m_pipes;
    BB_ThreadSafe m_samples;
};

// The member pointer selects the plain or the guarded read. The reader is built before the clock
// starts, so opening the device is not part of the figure.
double ReadsPerSecond(void (BareReader::*read)() const, int frames)
{
    const BareReader reader;
    return frames / SecondsFor([&] {
               for (int i = 0; i < frames; ++i) {
                   (reader.*read)();
               }
           });
}

// Compares the driver with loops that do the same reads by hand. The guarded loop decides the
// verdict, while the ratio to the bare loop is only printed.
bool MeasureRecordingRate(const LoadedServer& server)
{
    constexpr int kFrames = 1500;
    const sim::RemoteDevice simulated(kFlood);
    std::vector<double> recorded;
    std::vector<double> guarded;
    std::vector<double> bare;
    // In many short turns, so that all see the same machine: a single one is off by up to a tenth.
    for (int round = 0; round < 41; ++round) {
        // The driver is a temporary that is released at the end of this statement, so it no longer
        // competes for frames when the two loops below open the device.
        recorded.push_back(Record(Connect(server), kFrames));
        guarded.push_back(ReadsPerSecond(&BareReader::ReadGuarded, kFrames));
        bare.push_back(ReadsPerSecond(&BareReader::Read, kFrames));
    }
    const double rate = Median(recorded);
    std::printf("Recording\n  %.0f frames/s; a bare loop of reads %.0f/s: ratio %.2f\n"
                "  the same loop with a yield and two mutexes %.0f/s: ratio %.2f\n",
                rate, Median(bare), rate / Median(bare), Median(guarded), rate / Median(guarded));
    // With 3600 frames/s against 4000 in the guarded loop the ratio is 0.90, which just meets the
    // goal.
    return Verdict(rate / Median(guarded) >= 0.90, "0.90 or more of the latter");
}

// Fills the recording once and uses it twice: the times read back one by one show whether frames
// are in order, and the time this takes is the baseline for CalcRecordInfo.
bool MeasureFullBuffer(const LoadedServer& server)
{
    sim::RemoteDevice simulated(kFlood);
    const Driver driver = Connect(server);
    Record(driver, kFullBuffer);
    // The flood has served its purpose once the frames are recorded; going on would load the
    // machine during the timings below.
    simulated.Configure({.converterSends = false});

    std::vector<double> times;
    const double oneByOne = SecondsFor([&] {
        for (int index = 0; index < kFullBuffer; ++index) {
            // Reading a sample takes two COM calls, as FlowIndex selects the sample that FlowTime
            // then gives.
            driver->put_FlowIndex(index);
            times.push_back(ResultOf(driver, &IVekDrv::get_FlowTime));
        }
    });
    int irregular = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Counts steps and not frames: one gap counts once however many frames it swallowed, while
        // two swapped neighbours count three times, as in 0, 8192, 4096, 12288.
        irregular += times[i] - times[i - 1] != 4096.0 ? 1 : 0;
    }
    std::printf("Order\n  %d of %d frames recorded at full speed lost, doubled or out of order\n", irregular,
                kFullBuffer);
    const bool inOrder = Verdict(irregular == 0, "none");

    com::Variant statistics;
    const double batched = SecondsFor([&] {
        Require(ResultOf(driver, &IVekDrv::CalcRecordInfo, 0, kFullBuffer, &statistics) == 1,
                "no statistics");
    });
    std::printf("Statistics over %d samples\n  CalcRecordInfo %.0f ms, through FlowIndex %.0f ms: %.0f times "
                "faster\n",
                kFullBuffer, batched * 1000, oneByOne * 1000, oneByOne / batched);
    // Verdict comes before inOrder so that its line is printed even when the order was already
    // wrong. With 900 ms one by one, the batch may take 45 ms at most.
    return Verdict(oneByOne / batched >= 20, "20 times or more") && inOrder;
}

// Times single block reads and then searches the log for signs of trouble, because a retry that
// succeeds would not show in the result of the call.
bool MeasureBlockReads(const LoadedServer& server)
{
    constexpr int kReads = 1000;
    const sim::RemoteDevice simulated;
    const Driver driver = Connect(server);
    // Marks where the log stood after connecting, so that the handshake's frames are not taken for
    // those of the block reads.
    const std::size_t linesBefore = LogMessages().size();
    std::vector<double> seconds(kReads);
    int failures = 0;
    std::ranges::generate(seconds, [&] {
        com::Variant block;
        // The variant is created and destroyed outside the timed part, so freeing the block is not
        // measured.
        return SecondsFor([&] { failures += ResultOf(driver, &IVekDrv::ReadGPara, &block) != 1 ? 1 : 0; });
    });

    const auto messages = LogMessages();
    const auto count = [&](const char* start) {
        return std::count_if(messages.begin() + static_cast<int>(linesBefore), messages.end(),
                             [&](const std::string& message) { return message.starts_with(start); });
    };
    // An undisturbed call sends 9 frames, which makes 9000 for all calls; 9003 in the log would
    // mean 3 retries.
    const int retries = count("Frame TX") - 9 * kReads;
    std::printf("%d ReadGPara calls, with the full log\n  median %.1f ms, worst %.1f ms; %d failures, %d "
                "time-outs, %d retries\n",
                kReads, Median(seconds) * 1000, std::ranges::max(seconds) * 1000, failures, count("Timeout"),
                retries);
    return Verdict(failures == 0 && count("Timeout") == 0 && retries == 0, "no time-out, no retry");
}

// One section of the configuration file. The keys and values point to string literals, so they
// stay valid when the section is copied or returned.
struct Section {
    std::string name;
    std::vector<std::pair<const char*, const char*>> keys;
};

// Writes one section for each known parameter and returns the same list, which the caller uses
// both to repeat the reads by hand and to check the outcome.
std::vector<Section> WriteFullConfiguration(const std::string& path)
{
    std::vector<Section> sections;
    const auto add = [&](std::span<const std::string_view> names, const decltype(Section::keys)& keys) {
        for (const std::string_view name : names) {
            sections.push_back({std::string(name), keys});
        }
    };
    add(novram::BitParameterNames, {{"pos", "3"},
                                    {"mask", "h30"},
                                    {"tip", "A choice"},
                                    {"0", "off"},
                                    {"1", "on,1.5"},
                                    {"*", "other,2/[GEN_gkl]"}});
    add(novram::IntParameterNames, {{"pos", "20"}, {"len", "2"}, {"div", "10"}, {"tip", "A count"}});
    add(novram::FloatParameterNames, {{"pos", "40"}, {"tip", "A quantity"}});
    add(novram::StringParameterNames, {{"pos", "60"}, {"len", "8"}});
    add(novram::BcdParameterNames, {{"pos", "80"}, {"len", "4"}});

    std::string text;
    for (const Section& section : sections) {
        text.append("[").append(section.name).append("]\r\n");
        for (const auto& [key, value] : section.keys) {
            text.append(key).append("=").append(value).append("\r\n");
        }
    }
    WriteFile(path, text);
    // Wine parses a file again for every read while it is new, which would flatter the ratio.
    Sleep(3000);
    return sections;
}

bool MeasureConfigurationLoad()
{
    // The leading dot matters: the profile functions look for a bare file name in the Windows
    // directory and not in the current one.
    const std::string path = ".\\all.ini";
    const std::vector<Section> sections = WriteFullConfiguration(path);
    const LoadedServer server("TreskoNovramManager.dll");
    const auto manager = server.Create<INovramManager>(CLSID_NovramManager);
    manager->SetPathConfig(AsParameter("."));
    Require(ResultOf(manager, &INovramManager::SetConfigfile, "all.ini") == 1, "no configuration");

    std::array<char, 6000> buffer{};
    // A null section makes the profile function list the sections, and a null key makes it list
    // the keys of a section.
    const auto read = [&](const char* section, const char* key) {
        GetPrivateProfileStringA(section, key, "", buffer.data(), buffer.size(), path.c_str());
    };
    std::vector<double> loads;
    std::vector<double> bare;
    for (int round = 0; round < 9; ++round) {
        loads.push_back(SecondsFor([&] { manager->SetConfigurationMemory(); }));
        // The least a loader needs: the list of sections, then for each section its list of keys
        // and one read per key. An integer parameter with 4 keys thus costs 5 reads.
        bare.push_back(SecondsFor([&] {
            read(nullptr, nullptr);
            for (const Section& section : sections) {
                read(section.name.c_str(), nullptr);
                for (const auto& key : section.keys) {
                    read(section.name.c_str(), key.first);
                }
            }
        }));
    }
    // A load that skipped sections would look fast, so each parameter must turn out to be enabled
    // before the ratio counts.
    for (const Section& section : sections) {
        Require(ResultOf(manager, &INovramManager::IsEnabled, section.name.c_str()) == 1,
                "a parameter is missing");
    }
    const double ratio = Median(loads) / Median(bare);
    std::printf(
        "Loading a configuration of %zu parameters\n  %.0f ms, the bare profile reads %.0f ms: ratio %.2f\n",
        sections.size(), Median(loads) * 1000, Median(bare) * 1000, ratio);
    return Verdict(ratio <= 1.5, "1.5 at most");
}

struct Resources {
    int handles = 0;
    int threads = 0;
    std::size_t heapBytes = 0;
    std::size_t committedBytes = 0;
};

/// Counted by hand, since Wine keeps no figures for handles or private memory.
Resources CountResources()
{
    Resources counted;
    // Handle values are multiples of 4, so this tries the 8191 candidates from 4 to 0x7FFC.
    // GetHandleInformation fails for those that are not open.
    for (std::uintptr_t value = 4; value < 0x8000; value += 4) {
        DWORD flags = 0;
        counted.handles += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }

    // Taken after the handles were counted, so the snapshot's own handle is not among them.
    const win32::Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{};
    // Thread32First fails unless the size is set beforehand.
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more;
         more = Thread32Next(snapshot.get(), &thread)) {
        // The snapshot holds the threads of all processes, whatever process ID is passed for it.
        counted.threads += thread.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }

    std::array<HANDLE, 32> heaps{};
    for (HANDLE heap : std::span(heaps).first(GetProcessHeaps(heaps.size(), heaps.data()))) {
        // A zeroed entry starts the walk at the beginning of the heap, and each call then moves it
        // on by one block.
        for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
            counted.heapBytes += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 ? entry.cbData : 0;
        }
    }

    MEMORY_BASIC_INFORMATION region{};
    // Steps from region to region, free ones included, until VirtualQuery fails beyond the last
    // address it can describe.
    for (std::uintptr_t address = 0;
         VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) != 0;
         address += region.RegionSize) {
        // MEM_PRIVATE leaves out loaded images and mapped files.
        counted.committedBytes +=
            region.State == MEM_COMMIT && region.Type == MEM_PRIVATE ? region.RegionSize : 0;
    }
    return counted;
}

// Looks for leaks by comparing the process before and after 200 complete lives of a driver object.
bool MeasureCycles(const LoadedServer& server)
{
    const sim::RemoteDevice simulated;
    const auto cycle = [&](int times) {
        for (int i = 0; i < times; ++i) {
            Record(Connect(server), 3);
        }
        return CountResources();
    };
    // The first 10 cycles take up what is allocated only once, so that it already counts as
    // present before the 200 that are judged.
    const Resources before = cycle(10);
    const Resources after = cycle(200);
    std::printf(
        "200 cycles of create, connect, record, release\n"
        "  handles %d -> %d, threads %d -> %d, heap in use %zu -> %zu bytes, committed %zu -> %zu KiB\n",
        before.handles, after.handles, before.threads, after.threads, before.heapBytes, after.heapBytes,
        before.committedBytes / 1024, after.committedBytes / 1024);
    // There is no tolerance: a single handle or heap byte more than before misses the goal.
    return Verdict(after.handles <= before.handles && after.threads <= before.threads &&
                       after.heapBytes <= before.heapBytes && after.committedBytes <= before.committedBytes,
                   "no growth");
}

} // namespace

int main()
{
    try {
        // Declared before the server so that it is destroyed after it, when the DLL is no longer
        // in use.
        const Apartment apartment;
        DeleteLogSettings();
        const LoadedServer server("VekUsbDrv.dll");
        // The braces guarantee evaluation from left to right, and a missed goal does not stop the
        // measurements after it. Only an exception does.
        const std::array met{MeasureCycles(server), MeasureRecordingRate(server), MeasureFullBuffer(server),
                             MeasureBlockReads(server), MeasureConfigurationLoad()};
        return std::ranges::count(met, false) == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::printf("The measurement broke off: %s\n", failure.what());
        return 1;
    }
}
