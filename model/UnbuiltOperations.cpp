// Weak stand-ins for operations whose own work has not landed yet, so that everything links while
// it is being built. Each prints an internal error when reached; the real definition replaces it.
#include "model/CGenerator.h"
#include "model/CTreeDocument.h"
#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"

namespace
{

void ReportUnbuilt(const char* pOperation)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - %s] not built yet\n", pOperation);
}

} // namespace

#define AV_UNBUILT __attribute__((weak))


// Needs the concrete force kinds; until they exist no force can be made.
AV_UNBUILT CForceObject* CTreeDocument::AddForce(int)
{
    ReportUnbuilt("CTreeDocument::AddForce");
    return nullptr;
}
