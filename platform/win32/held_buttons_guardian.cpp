#include "platform/held_buttons_guardian.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/held_buttons_message.h"
// After every header of ours.
#include "platform/win32/held_buttons_page.h"

namespace vellumar {

namespace {

std::mutex guardian_mutex;
// The program's view of the page, null while no guardian runs.
HeldButtonsPage* page = nullptr;

std::string SystemError(const std::string& what) {
    return what + ": system error " + std::to_string(::GetLastError());
}

// The guardian's file in the folder of the program's own.
std::wstring GuardianPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0) return {};
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L'\\') + 1);
    return path + kGuardianFileName;
}

std::wstring HandleNumber(HANDLE handle) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle)); }

// Starts the guardian so that it inherits these two handles and nothing else
// (no standard handle either: a pipe the program writes to then ends with
// the program). No "starting" pointer is shown for it.
std::string StartGuardian(const std::wstring& path, HANDLE program, HANDLE mapping) {
    HANDLE inherited[] = {program, mapping};
    SIZE_T list_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::string list_memory(list_size, '\0');
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (::InitializeProcThreadAttributeList(list, 1, 0, &list_size) == 0) {
        return SystemError("InitializeProcThreadAttributeList");
    }
    std::string why_not;
    if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                    nullptr, nullptr) == 0) {
        why_not = SystemError("UpdateProcThreadAttribute");
    } else {
        STARTUPINFOEXW start{};
        start.StartupInfo.cb = sizeof start;
        start.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK | STARTF_USESTDHANDLES;
        start.lpAttributeList = list;
        std::wstring command_line = L"\"" + path + L"\" " + kGuardianArgument + L" " + HandleNumber(program) +
                                    L" " + HandleNumber(mapping);
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &start.StartupInfo,
                             &started) == 0) {
            why_not = ::GetLastError() == ERROR_FILE_NOT_FOUND
                          ? "vellumar10-guard.exe is not in the program's folder"
                          : SystemError("starting vellumar10-guard.exe");
        } else {
            ::CloseHandle(started.hThread);
            ::CloseHandle(started.hProcess);
        }
    }
    ::DeleteProcThreadAttributeList(list);
    return why_not;
}

std::string Start() {
    const std::wstring path = GuardianPath();
    if (path.empty()) return SystemError("GetModuleFileName");
    // Inheritable, as the guardian's handle list needs them; the program
    // closes its own once the guardian has its copies.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0,
                                          sizeof(HeldButtonsPage), nullptr);
    if (mapping == nullptr) return SystemError("CreateFileMapping");
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(HeldButtonsPage));
    if (view == nullptr) {
        const std::string why_not = SystemError("MapViewOfFile");
        ::CloseHandle(mapping);
        return why_not;
    }
    HANDLE program = nullptr;
    std::string why_not;
    if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &program,
                          SYNCHRONIZE, TRUE, 0) == 0) {
        why_not = SystemError("DuplicateHandle");
    } else {
        why_not = StartGuardian(path, program, mapping);
        ::CloseHandle(program);
    }
    ::CloseHandle(mapping);
    if (!why_not.empty()) {
        ::UnmapViewOfFile(view);
        return why_not;
    }
    // A fresh mapping is all zeros: slot 0 current and empty, nothing held.
    page = static_cast<HeldButtonsPage*>(view);
    return {};
}

}  // namespace

std::string StartHeldButtonsGuardian(std::span<const HeldButtonsReleaser>) {
    std::lock_guard lock(guardian_mutex);
    static std::string why_none;
    if (page != nullptr || !why_none.empty()) return why_none;
    const std::string why_not = Start();
    if (!why_not.empty()) why_none = NoHeldButtonsGuardian(why_not);
    return why_none;
}

void TellGuardianHeld(std::string_view desktop, std::string_view address,
                      std::span<const unsigned char> buttons) {
    const std::string message = HeldButtonsMessage(desktop, address, buttons);
    if (message.size() > kLongestHeldButtonsMessage) return;
    std::lock_guard lock(guardian_mutex);
    if (page == nullptr) return;
    const LONG next = page->current == 0 ? 1 : 0;
    HeldButtonsPage::Slot& slot = page->slots[next];
    std::memcpy(slot.message, message.data(), message.size());
    slot.size = static_cast<std::uint32_t>(message.size());
    ::InterlockedExchange(&page->current, next);
}

}  // namespace vellumar
