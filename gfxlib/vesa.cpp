#include "gfxlib/vesa.h"

#include "gfxlib/errors.h"
#include "gfxlib/video.h"

// Until the simulated VBE BIOS exists, the display serves the 320 x 200 mode only.
ErrorCode vesaGetInfo(std::uint8_t*) { return errVesaNotDetected; }
ErrorCode vesaGetModeInfo(std::uint16_t, std::uint8_t*) { return errVesaFunctionNotSupported; }
ErrorCode vesaSetMode(std::uint16_t) { return errVesaFunctionNotSupported; }
ErrorCode vesaSetBank(std::uint16_t) { return errVesaFunctionNotSupported; }
ErrorCode vesaSetDisplayStart(std::uint16_t, std::uint16_t) { return errVesaFunctionNotSupported; }
ErrorCode vesaMapLinear(const std::uint8_t*) { return errVesaNoLinearBuffer; }
void showFrameVesa() {}
ErrorCode vesaVideoInit(std::int32_t, std::uint8_t) { return errVesaModeNotSupported; }
void vesaVideoClose() {}
ScanoutView vesaVisibleScreen() { return {}; }
