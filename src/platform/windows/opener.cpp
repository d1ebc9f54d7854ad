// The system opener on Windows: ShellExecuteExW with the default verb hands a URL, a file or a
// settings page ("ms-settings:…") to its handler. The target is the one file argument: no
// parameters, no command interpreter.

#include <objbase.h>
#include <shellapi.h>

#include <atomic>

#include "platform/opener.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

// The shell's handlers may use COM; a thread that has no apartment yet gets one for the call.
class ComApartment {
 public:
  ComApartment()
      : owned_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (owned_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool owned_;
};

class ShellOpener : public SystemOpener {
 public:
  Status open(std::string_view target) override {
    if (target.empty()) return fail("there is nothing to open");
    const auto wide = windows::to_wide(target);
    if (!wide || wide->find(L'\0') != std::wstring::npos) return fail("the target is not valid text");
    const ComApartment apartment;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Wait for the hand-over itself, and show no message box of the system's own: the caller
    // reports the failure.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;
    info.lpFile = wide->c_str();
    info.lpParameters = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return fail(os_error_text(static_cast<int>(::GetLastError())));
    return {};
  }
};

ShellOpener& shell_opener() {
  static ShellOpener opener;
  return opener;
}

std::atomic<SystemOpener*> installed{nullptr};

}  // namespace

SystemOpener& system_opener() {
  SystemOpener* opener = installed.load();
  return opener ? *opener : shell_opener();
}

SystemOpener* install_system_opener(SystemOpener* opener) { return installed.exchange(opener); }

}  // namespace brenvo::platform
