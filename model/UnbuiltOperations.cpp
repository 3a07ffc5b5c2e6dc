// Weak stand-ins for generator render operations whose own work is landing now; each prints an
// internal error when reached and the real definition replaces it.
#include "model/CGenerator.h"

#include "framework/ZelSysApp.h"

namespace
{

void ReportUnbuilt(const char* pOperation)
{
    ZelReportUnbuilt(pOperation);
}

} // namespace

#define AV_UNBUILT __attribute__((weak))

AV_UNBUILT void CGenerator::PostPassBatch() { ReportUnbuilt("CGenerator::PostPassBatch"); }
AV_UNBUILT void CGenerator::UpdateBatch() { ReportUnbuilt("CGenerator::UpdateBatch"); }
AV_UNBUILT void CGenerator::SetRenderRowCount(int) { ReportUnbuilt("CGenerator::SetRenderRowCount"); }
