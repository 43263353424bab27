#include "app/CQD_CoverupOverlayMgr.h"

uint8_t CQD_CoverupOverlayMgr::AddCoverupOverlays(int /*pageIndex*/, XK::CRipContext* /*context*/,
                                                  int /*purpose*/) {
    return 0;
}
