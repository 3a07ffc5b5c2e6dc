/*
 * Gives each virtual hook a neutral default, so a derived scene object overrides just the ones it
 * needs.
 */
#include "framework/CArborvaneBaseObject.h"

SMessageReporterObject::~SMessageReporterObject() = default;

CArborvaneBaseObject::~CArborvaneBaseObject() = default;

bool CArborvaneBaseObject::IsPropertyShown(ZelProperty* /*pProperty*/)
{
    return true;
}

bool CArborvaneBaseObject::IsRandomSeedProperty(ZelProperty* /*pProperty*/)
{
    return false;
}

// Leaves aGroups untouched, so entries already in it stay.
void CArborvaneBaseObject::BuildToolbarGroups(std::vector<SToolbarGroup>& /*aGroups*/,
                                              const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
}

SGenerationMessageQueue* CArborvaneBaseObject::GetMessageQueue()
{
    // Callers must be ready for null from an object without an override.
    return nullptr;
}

void CArborvaneBaseObject::OnNodePicked(CNode* /*pNode*/)
{
}

void CArborvaneBaseObject::OnPointPicked(const SVector3& /*vecPoint*/, const SVector3& /*vecRayStart*/,
                                         const SVector3& /*vecRayEnd*/, CNode* /*pNode*/)
{
}

QString CArborvaneBaseObject::GetPickPrompt(int /*nKind*/)
{
    // The kind is ignored: a pick of a point gets this node wording too unless overridden.
    return QStringLiteral("Please pick a node");
}
