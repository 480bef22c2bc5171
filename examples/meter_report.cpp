// A host program for both servers: it reports what a meter holds and what it measures.
//
//     meter_report CONFIGURATION.ini [--set-damping SECONDS]
//
// Without the option it writes nothing to the meter. It needs only the files in build/dist:
//
//     i686-w64-mingw32-g++ -std=c++20 -static -I build/dist meter_report.cpp build/dist/*_i.c -lole32
//     -loleaut32
#include <windows.h>

#include <TreskoNovramManager.h>
#include <VekUsbDrv.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr LONG kSuccess = 1;
constexpr int kBlockSize = 232;
constexpr int kDisplayModule = 3;
constexpr const char* kDamping = "GEN_time_constant_tau";

using Bytes = std::vector<BYTE>;

// --- COM plumbing ---

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

template <class Interface>
std::unique_ptr<Interface, Releaser> Create(const CLSID& clsid, const IID& iid)
{
    void* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object))) {
        throw std::runtime_error(
            "Cannot create an object. Are both DLLs registered, and may you write the log's registry key?");
    }
    return std::unique_ptr<Interface, Releaser>(static_cast<Interface*>(object));
}

/// Calls a method of the driver, whose last parameter tells how it went, and throws unless it went well.
template <class Method, class... Arguments>
void Call(const char* what, IVekDrv& driver, Method method, Arguments... arguments)
{
    LONG result = 0;
    (driver.*method)(arguments..., &result);
    if (result != kSuccess) {
        std::array<char, 100> message{};
        std::snprintf(message.data(), message.size(), "%s failed with result 0x%02lX.", what, result);
        throw std::runtime_error(message.data());
    }
}

/// The same for a method that gives an array.
template <class Element, class Method, class... Arguments>
std::vector<Element> Fetch(const char* what, IVekDrv& driver, Method method, Arguments... arguments)
{
    VARIANT array{};
    Call(what, driver, method, arguments..., &array);
    const auto* first = static_cast<const Element*>(array.parray->pvData);
    std::vector<Element> elements(first, first + array.parray->rgsabound[0].cElements);
    VariantClear(&array);
    return elements;
}

std::string TakeText(BSTR text)
{
    std::array<char, 256> narrow{};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), narrow.size() - 1, nullptr, nullptr);
    SysFreeString(text);
    return narrow.data();
}

// --- The meter ---

/// Gives the bits of the modules that are present.
BYTE Connect(IVekDrv& driver)
{
    Call("Connecting to the adapter", driver, &IVekDrv::DrvConnect, 0, 0);

    // The modules report in turn; wait until no new one has come for a while.
    BYTE modules = 0;
    for (int quiet = 0, round = 0; round < 50 && (modules == 0 || quiet < 3); ++round) {
        const BYTE before = modules;
        Sleep(100);
        driver.get_ModulInfo(&modules);
        quiet = modules == before ? quiet + 1 : 0;
    }
    return modules;
}

void ShowModules(IVekDrv& driver, BYTE modules)
{
    const Bytes info = Fetch<BYTE>("Reading the module information", driver, &IVekDrv::ReadInfo);
    std::puts("Modules");
    for (int module = 1; module <= 7; ++module) {
        if ((modules >> module & 1) == 0) {
            continue;
        }
        std::printf("  %d %-9s ", module, module == kDisplayModule ? "(display)" : "");
        for (int i = 0; i < 15; ++i) {
            std::printf(" %02X", info[15 * module + i]);
        }
        std::puts("");
    }
}

void ShowTotals(IVekDrv& driver)
{
    double negative = 0;
    double positive = 0;
    Call("Reading the totalisers", driver, &IVekDrv::ReadTotals, &negative, &positive);
    std::printf("\nTotalisers\n  forward  %10.2f\n  reverse  %10.2f\n", positive, negative);
}

void ShowFlow(IVekDrv& driver)
{
    Call("Starting to record", driver, &IVekDrv::StartRecord);
    Sleep(1000);
    Call("Stopping the recording", driver, &IVekDrv::StopRecord);

    LONG count = 0;
    driver.get_RecordCount(&count);
    const auto values = Fetch<float>("Computing the statistics", driver, &IVekDrv::CalcRecordInfo, 0, count);
    std::printf("\nFlow over one second (%ld samples)\n             minimum   maximum   average\n", count);
    std::printf("  raw       %8.2f  %8.2f  %8.2f\n", values[0], values[1], values[2]);
    std::printf("  filtered  %8.2f  %8.2f  %8.2f\n", values[3], values[4], values[5]);
}

// --- Its parameters ---

void LoadConfiguration(INovramManager& manager, const std::filesystem::path& file)
{
    int found = 0;
    manager.SetPathConfig(std::filesystem::absolute(file).parent_path().string().data());
    manager.SetConfigfile(file.filename().string().data(), &found);
    if (found == 0) {
        throw std::runtime_error("Cannot open " + file.string() + ".");
    }
    manager.SetConfigurationMemory();
}

Bytes ReadParameters(IVekDrv& driver, INovramManager& manager)
{
    Bytes block = Fetch<BYTE>("Reading the parameter block", driver, &IVekDrv::ReadGPara);
    for (int address = 0; address < kBlockSize; ++address) {
        manager.SetMemory(address, block[address]);
    }
    manager.Decoding();
    return block;
}

/// Asks a yes-or-no question about a parameter, or for a number.
int Ask(INovramManager& manager, HRESULT (STDMETHODCALLTYPE INovramManager::*question)(char*, int*),
        std::string name)
{
    int answer = 0;
    (manager.*question)(name.data(), &answer);
    return answer;
}

std::string SelectedText(INovramManager& manager, std::string name)
{
    const int selected = Ask(manager, &INovramManager::GetSelectedItemNr, name);
    manager.SetBeginItems(name.data());
    for (int left = Ask(manager, &INovramManager::GetNumberOfItems, name); left > 0; --left) {
        int number = 0;
        int result = 0;
        BSTR entry = nullptr;
        manager.GetNextItem(name.data(), &number, &entry, &result);
        if (std::string text = TakeText(entry); number == selected) {
            return text;
        }
    }
    return "#" + std::to_string(selected);
}

std::string ValueText(INovramManager& manager, std::string name)
{
    if (Ask(manager, &INovramManager::IsBitType, name) != 0) {
        return SelectedText(manager, name);
    }
    if (Ask(manager, &INovramManager::IsIntType, name) != 0) {
        return std::to_string(Ask(manager, &INovramManager::GetInt, name));
    }
    if (Ask(manager, &INovramManager::IsFloatType, name) != 0) {
        float value = 0;
        std::array<char, 32> text{};
        manager.GetFloat(name.data(), &value);
        std::snprintf(text.data(), text.size(), "%g", value);
        return text.data();
    }
    BSTR text = nullptr;
    if (Ask(manager, &INovramManager::IsStringType, name) != 0) {
        manager.GetString(name.data(), &text);
    } else {
        manager.GetBcdString(name.data(), &text);
    }
    return TakeText(text);
}

void ShowParameters(INovramManager& manager)
{
    std::puts("\nParameters");
    for (std::string name :
         {"COM_tagnumber_device", "DEV_amplifier_number", "GEN_size_DN", "GEN_gkl", "GEN_full_scale",
          "GEN_volume_unit", "GEN_time_unit", kDamping, "FRQ_F1_pulswidth", "DEV_language"}) {
        if (Ask(manager, &INovramManager::IsEnabled, name) != 0) {
            std::array<char, 6000> tip{}; // Room for any tip.
            manager.GetTooltip(name.data(), tip.data());
            std::printf("  %-22s %-9s %s\n", name.c_str(), ValueText(manager, name).c_str(), tip.data());
        }
    }
}

void SetDamping(IVekDrv& driver, INovramManager& manager, int seconds)
{
    std::string name = kDamping;
    int least = 0;
    int most = -1;
    if (Ask(manager, &INovramManager::IsEnabled, name) != 0) {
        manager.GetRange(name.data(), &least, &most);
    }
    if (seconds < least || seconds > most) {
        throw std::runtime_error("The configuration allows no such damping.");
    }
    const std::string before = ValueText(manager, name);

    // The setter codes this one parameter. Coding() is not called: it would round the scaled ones.
    manager.SetInt(name.data(), seconds);
    Bytes block(kBlockSize);
    for (int address = 0; address < kBlockSize; ++address) {
        manager.GetMemory(address, &block[address]);
    }
    SAFEARRAY elements{1, FADF_AUTO | FADF_FIXEDSIZE, 1, 0, block.data(), {{kBlockSize, 0}}};
    VARIANT array{};
    array.vt = VT_ARRAY | VT_UI1;
    array.parray = &elements;
    Call("Writing the parameter block", driver, &IVekDrv::WriteGPara, array);

    // Only the adapter confirms a write, so always read back.
    if (ReadParameters(driver, manager) != block) {
        throw std::runtime_error("The meter does not hold the block that was written.");
    }
    std::printf("\nChanged %s from %s to %s; the block reads back as written.\n", kDamping, before.c_str(),
                ValueText(manager, name).c_str());
}

void Report(const std::vector<std::string>& arguments)
{
    const bool setsDamping = arguments.size() == 3 && arguments[1] == "--set-damping" &&
                             !arguments[2].empty() &&
                             arguments[2].find_first_not_of("0123456789") == std::string::npos;
    if (arguments.size() != 1 && !setsDamping) {
        throw std::runtime_error("usage: meter_report CONFIGURATION.ini [--set-damping SECONDS]");
    }
    const auto driver = Create<IVekDrv>(CLSID_CVekDrv, IID_IVekDrv);
    const auto manager = Create<INovramManager>(CLSID_NovramManager, IID_INovramManager);
    LoadConfiguration(*manager, arguments[0]);

    const BYTE modules = Connect(*driver);
    ShowModules(*driver, modules);
    if ((modules >> kDisplayModule & 1) != 0) {
        ShowTotals(*driver);
    }
    ReadParameters(*driver, *manager);
    ShowParameters(*manager);
    ShowFlow(*driver);
    if (setsDamping) {
        SetDamping(*driver, *manager, std::stoi(arguments[2]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    CoInitialize(nullptr);
    try {
        Report({argv + 1, argv + argc});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        exitCode = 1;
    }
    CoUninitialize();
    return exitCode;
}
