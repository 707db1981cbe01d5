#include "plchook.h"

// Hook points the library takes no part in. The host may pass anything; nothing is read.

extern "C" {

int32_t PLCHOOK_CALL HDllPostCompile(char*, int, ErrorDesc) { return 0; }
int32_t PLCHOOK_CALL HDLLPostCompileWithErrors(void) { return 0; }
int32_t PLCHOOK_CALL HDllPostCompileECIEx(void) { return 0; }
int32_t PLCHOOK_CALL HDllBeforeDownload(void) { return 1; }
int32_t PLCHOOK_CALL HDllCheckIECAddress(void) { return 0; }
int32_t PLCHOOK_CALL HDllCheckIECAddressEx(void) { return 0; }
int32_t PLCHOOK_CALL HDllCheckIECAddressEx2(void) { return 0; }
int32_t PLCHOOK_CALL HDllGetIECAddressOffset(void) { return 0; }
int32_t PLCHOOK_CALL HDllGetIECAddressInfo(void) { return 0; }
int32_t PLCHOOK_CALL HDllConfigureMemory(void) { return 0; }

}  // extern "C"
