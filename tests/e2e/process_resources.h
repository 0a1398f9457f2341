#pragma once
// What another process holds: its GDI objects, its windows and its memory,
// measured from outside so a long session can show that they return to
// their level.
//
// Wine 8 does not implement GetGuiResources (it answers 0 for every process)
// nor PrivateUsage (0 as well). Where they answer 0 these measures stand in:
//   GDI objects  the live entries of the process's GDI handle table, which
//                Wine keeps in the process's own memory at the address the
//                PEB names (GdiSharedHandleTable), read with
//                ReadProcessMemory; stock objects are left out. An icon's
//                bitmaps are GDI objects there too, so a lost icon shows.
//   USER objects the process's windows: top-level windows (hidden ones
//                included) and all their descendants.
//   private      PagefileUsage, which Wine fills with the committed private bytes.
#include <windows.h>

#include <string>

namespace e2e {

struct ProcessResources {
  long gdiObjects = -1;  // -1: could not be measured
  long userObjects = -1;
  SIZE_T privateBytes = 0;
  SIZE_T workingSet = 0;
  bool fromGuiResources = false;  // the counts came from GetGuiResources
};

ProcessResources MeasureProcess(HANDLE process, DWORD processId);
std::string Describe(const ProcessResources& resources);

}  // namespace e2e
