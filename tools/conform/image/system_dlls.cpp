#include "image/system_dlls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace plchook::conform {

namespace {

// Sorted, lower case, without ".dll". The user-mode DLLs of System32 (SysWOW64) that programs
// link against; ucrtbase is Windows 10's, and 7 and 8.1 have it from their updates.
const char* const kShipped[] = {
    "activeds",
    "advapi32",
    "authz",
    "avifil32",
    "avrt",
    "bcrypt",
    "bcryptprimitives",
    "cabinet",
    "cfgmgr32",
    "clbcatq",
    "comctl32",
    "comdlg32",
    "credui",
    "crypt32",
    "cryptbase",
    "cryptnet",
    "cryptsp",
    "cryptui",
    "d2d1",
    "d3d10",
    "d3d10_1",
    "d3d11",
    "d3d9",
    "d3dcompiler_47",
    "dbghelp",
    "dciman32",
    "ddraw",
    "dhcpcsvc",
    "dinput",
    "dinput8",
    "dnsapi",
    "dsound",
    "dwmapi",
    "dwrite",
    "dxgi",
    "dxva2",
    "esent",
    "evr",
    "faultrep",
    "fltlib",
    "gdi32",
    "gdiplus",
    "glu32",
    "hid",
    "hlink",
    "iertutil",
    "imagehlp",
    "imm32",
    "iphlpapi",
    "kernel32",
    "kernelbase",
    "ksuser",
    "linkinfo",
    "lz32",
    "mapi32",
    "mf",
    "mfplat",
    "mfreadwrite",
    "mlang",
    "mmdevapi",
    "mpr",
    "msacm32",
    "mscms",
    "mscoree",
    "msctf",
    "msi",
    "msimg32",
    "msvcrt",
    "msvfw32",
    "mswsock",
    "msxml3",
    "msxml6",
    "ncrypt",
    "netapi32",
    "normaliz",
    "ntdll",
    "ntdsapi",
    "odbc32",
    "ole32",
    "oleacc",
    "oleaut32",
    "oledlg",
    "olepro32",
    "opengl32",
    "pdh",
    "powrprof",
    "propsys",
    "psapi",
    "rasapi32",
    "riched20",
    "riched32",
    "rpcrt4",
    "rsaenh",
    "rstrtmgr",
    "samcli",
    "sechost",
    "secur32",
    "sensapi",
    "setupapi",
    "shell32",
    "shfolder",
    "shlwapi",
    "slc",
    "snmpapi",
    "spoolss",
    "srvcli",
    "sspicli",
    "sxs",
    "t2embed",
    "tapi32",
    "ucrtbase",
    "uiautomationcore",
    "urlmon",
    "user32",
    "userenv",
    "usp10",
    "uxtheme",
    "version",
    "wer",
    "wevtapi",
    "windowscodecs",
    "winhttp",
    "wininet",
    "winmm",
    "winscard",
    "winspool",
    "wintrust",
    "winusb",
    "wkscli",
    "wlanapi",
    "wldap32",
    "ws2_32",
    "wsock32",
    "wtsapi32",
    "xinput9_1_0",
    "xmllite",
};

bool Less(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// The search needs the order; a row put out of it is caught at the first look-up.
const bool kShippedSorted = std::is_sorted(std::begin(kShipped), std::end(kShipped), Less);

}  // namespace

bool ShippedWithWindows(const std::string& name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("api-ms-", 0) == 0 || lower.rfind("ext-ms-", 0) == 0) return true;
  for (const char* extension : {".dll", ".drv"}) {
    const std::size_t n = std::strlen(extension);
    if (lower.size() > n && lower.compare(lower.size() - n, n, extension) == 0) {
      lower.resize(lower.size() - n);
      break;
    }
  }
  if (!kShippedSorted) throw std::logic_error("the list of DLLs Windows ships is out of order");
  return std::binary_search(std::begin(kShipped), std::end(kShipped), lower.c_str(), Less);
}

}  // namespace plchook::conform
