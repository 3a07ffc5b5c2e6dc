#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigSDKWriter.h"

#include <cstdint>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CWindConfigSDKWriter::CBranchWriter::Write()
{
    AddArray(m_afBend);
    AddArray(m_afOscillation);
    AddArray(m_afSpeed);
    AddArray(m_afTurbulence);
    AddArray(m_afFlexibility);
    AddValue(m_fIndependence);
}

void CWindConfigSDKWriter::CRippleWriter::Write()
{
    AddArray(m_afPlanar);
    AddArray(m_afDirectional);
    AddArray(m_afSpeed);
    AddArray(m_afFlexibility);
    AddValue(m_fShimmer);
    AddValue(m_fIndependence);
}

void CWindConfigSDKWriter::AddCommonTable()
{
    AddTable(m_cCommon);
}

void CWindConfigSDKWriter::Write()
{
    AddCommonTable();
    for (CBranchWriter& branch : m_aBranches)
        AddTable(branch);
    AddTable(m_cRipple);
    for (int i = 0; i < 5; ++i)
        AddValue(std::uint32_t(0));
    AddValue(m_fStartHeight);
    AddValue(m_fLevel1StretchLimit);
    AddValue(m_fLevel2StretchLimit);
    AddValue(std::uint32_t(0));
    AddValue(std::uint32_t(0));
    AddValue(m_bSharedEnabled);
    AddValue(m_bLevel1Enabled);
    AddValue(m_bLevel2Enabled);
    AddValue(m_bRippleEnabled);
    AddValue(m_bShimmerEnabled);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
