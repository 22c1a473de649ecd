// Platform_Leaks: the known leaks of the device libraries, passed over by the
// leak checker of the sanitizer builds (one list for the whole program).
#pragma once

namespace platform {

// Does nothing; a unit whose library leaks calls it, so that the list is linked in.
void KeepLeakSuppressions();

}  // namespace platform
