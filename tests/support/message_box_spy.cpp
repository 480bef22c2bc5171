/*
 * Watches the current thread's windows through a CBT hook. When a message box is activated, Hook
 * records its icon, caption and text and posts the OK command that closes it. The hook is a plain
 * callback without an object, so it reaches the spy through currentSpy.
 */
#include "tests/support/message_box_spy.h"

#include <gmock/gmock.h>

#include <utility>

namespace support {
namespace {

constexpr int kTextControl = 0xFFFF;

MessageBoxSpy* currentSpy = nullptr;

std::string TextOf(HWND window)
{
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    // Drops the terminator, for which the buffer had one extra character.
    text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
    return text;
}

std::string IconOf(HWND box)
{
    HWND picture = FindWindowExA(box, nullptr, "Static", nullptr);
    auto* icon = reinterpret_cast<HICON>(SendMessageA(picture, STM_GETICON, 0, 0));
    // Standard icons are shared, so loading one again gives the same handle to compare with.
    if (icon == LoadIconA(nullptr, IDI_ERROR)) {
        return "stop";
    }
    return icon == LoadIconA(nullptr, IDI_WARNING) ? "warning" : "other";
}

} // namespace

MessageBoxSpy::MessageBoxSpy() : m_hook(SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId()))
{
    currentSpy = this;
}

MessageBoxSpy::~MessageBoxSpy()
{
    // The hook goes first, because it uses currentSpy without a check.
    UnhookWindowsHookEx(m_hook);
    currentSpy = nullptr;
    EXPECT_THAT(m_boxes, testing::IsEmpty()) << "unexpected message boxes";
}

std::vector<std::string> MessageBoxSpy::Take()
{
    return std::exchange(m_boxes, {});
}

LRESULT CALLBACK MessageBoxSpy::Hook(int code, WPARAM window, LPARAM detail)
{
    // A nonzero result cancels the creation of the window, whatever its kind.
    if (code == HCBT_CREATEWND && currentSpy->m_suppressing) {
        return 1;
    }
    auto* box = reinterpret_cast<HWND>(window);
    // A window without this control is not taken for a message box and is left alone.
    if (HWND text = code == HCBT_ACTIVATE ? GetDlgItem(box, kTextControl) : nullptr) {
        currentSpy->m_boxes.push_back(IconOf(box) + "|" + TextOf(box) + "|" + TextOf(text));
        // Posted rather than sent, so the box finishes its activation first and closes from its
        // own message loop.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, window, detail);
}

} // namespace support
