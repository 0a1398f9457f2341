/*
 * Measures another process's GDI objects, windows and memory through a handle and a process id
 * that must name the same process. MeasureProcess asks GetGuiResources first and otherwise counts
 * table entries and windows itself. The memory figures are read separately, whichever way the
 * counts came. Describe turns the result into one line of text.
 */
#include "process_resources.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <vector>

namespace e2e {

namespace {

// One entry of the GDI handle table as Wine lays it out (and as the system
// did before it moved the table out of reach): 24 bytes on 64-bit Windows.
// Wine keeps the 64-bit layout in 32-bit processes too.
struct GdiHandleEntry {
  std::uint64_t object;
  std::uint32_t owner;
  std::uint16_t unique;  // bit 7: a stock object
  std::uint8_t type;     // 0: a free entry
  std::uint8_t flags;
  std::uint64_t userPointer;
};
// Entries are copied raw from the other process, so the fields must fill 8 + 4 + 2 + 1 + 1 + 8 =
// 24 bytes without padding.
static_assert(sizeof(GdiHandleEntry) == 24);

// 65,536 entries of 24 bytes make one read of 1,572,864 bytes.
constexpr size_t kGdiHandleCount = 0x10000;
constexpr std::uint16_t kStockFlag = 0x80;
// PEB::GdiSharedHandleTable: the driver is built like the application, so
// both are 64-bit or both 32-bit.
constexpr size_t kPebGdiTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

using QueryInformationProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

// Follows the PEB address to the table pointer, then copies the whole table here to count it. Any
// failed step gives -1, so a failure differs from a count of 0. ReadProcessMemory needs a handle
// with PROCESS_VM_READ access.
long CountGdiTableEntries(HANDLE process) {
  static const auto query = reinterpret_cast<QueryInformationProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  if (query == nullptr) return -1;
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return -1;
  void* table = nullptr;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset, &table,
                         sizeof table, &read) ||
      table == nullptr) {
    return -1;
  }
  std::vector<GdiHandleEntry> entries(kGdiHandleCount);
  if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(GdiHandleEntry), &read)) return -1;
  long live = 0;
  // Each test adds 0 or 1: an entry with type 4 and unique 0x0081 has the stock bit set and adds
  // 0, while unique 0x0001 adds 1.
  for (const GdiHandleEntry& entry : entries) live += entry.type != 0 && (entry.unique & kStockFlag) == 0;
  return live;
}

struct WindowCount {
  DWORD processId;
  long count;
};

BOOL CALLBACK CountChild(HWND, LPARAM data) {
  ++reinterpret_cast<WindowCount*>(data)->count;
  return TRUE;
}

// Returning TRUE for a window of another process keeps the enumeration going; FALSE would stop it
// there.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
  auto* counted = reinterpret_cast<WindowCount*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != counted->processId) return TRUE;
  ++counted->count;
  EnumChildWindows(window, CountChild, data);  // every descendant, not only the children
  return TRUE;
}

long CountWindows(DWORD processId) {
  WindowCount counted{processId, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counted));
  return counted.count;
}

}  // namespace

ProcessResources MeasureProcess(HANDLE process, DWORD processId) {
  ProcessResources resources;
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
  // Both counts must be nonzero, so the two always come from the same method: 12 and 0 sends both
  // to the fallback.
  if (gdi != 0 && user != 0) {
    resources.gdiObjects = static_cast<long>(gdi);
    resources.userObjects = static_cast<long>(user);
    resources.fromGuiResources = true;
  } else {
    resources.gdiObjects = CountGdiTableEntries(process);
    resources.userObjects = CountWindows(processId);
  }
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  // On failure both memory figures keep their default of 0.
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    resources.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    resources.workingSet = memory.WorkingSetSize;
  }
  return resources;
}

// Division drops the remainder, so 2,047 bytes print as 1 KB.
std::string Describe(const ProcessResources& resources) {
  return "GDI " + std::to_string(resources.gdiObjects) + ", USER " + std::to_string(resources.userObjects) +
         (resources.fromGuiResources ? " (GetGuiResources)" : " (handle table, windows)") + ", private " +
         std::to_string(resources.privateBytes / 1024) + " KB, working set " +
         std::to_string(resources.workingSet / 1024) + " KB";
}

}  // namespace e2e
