/*
 * Gives the base force neutral answers: type and source mode 0, no container filters, no source
 * generators, and empty bodies where a derived kind would store or collect something;
 * GetGenerators leaves the caller's vector as it came.
 */
#include "scene/CForceObject.h"

CForceObject::CForceObject(CTreeModel* pModel) : CArborvaneBaseObject(pModel)
{
}

CForceObject::~CForceObject() = default;

std::int32_t CForceObject::GetForceType() const
{
    return 0;
}

std::int32_t CForceObject::GetSourceMode() const
{
    return 0;
}

bool CForceObject::ResolveContainerForces()
{
    return false;
}

bool CForceObject::IsSourceGenerator(const CGenerator* /*pGenerator*/) const
{
    return false;
}

void CForceObject::AddSourceGenerator(CGenerator* /*pGenerator*/)
{
}

void CForceObject::GetGenerators(std::vector<CGenerator*>& /*apGenerators*/) const
{
}

void CForceObject::SetLodCount(std::int32_t /*nLodCount*/)
{
}
