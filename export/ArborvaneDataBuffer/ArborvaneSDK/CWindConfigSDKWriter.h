#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigCommonWriter.h"
#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <array>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The wind settings an engine animates the tree with: gusts, three branch motions, leaf ripple.
class CWindConfigSDKWriter : public CTableWriter
{
public:
    // Curves are 20 samples over the wind strength from 0 to 1.
    static constexpr int knCurveSamples = 20;

    // Shared motion or one branch level.
    class CBranchWriter : public CTableWriter
    {
    public:
        void Write() override;

        std::vector<float> m_afBend;
        std::vector<float> m_afOscillation;
        std::vector<float> m_afSpeed;
        std::vector<float> m_afTurbulence;
        std::vector<float> m_afFlexibility;
        float m_fIndependence = 0.0f;
    };

    // Leaf and frond ripple.
    class CRippleWriter : public CTableWriter
    {
    public:
        void Write() override;

        std::vector<float> m_afPlanar;
        std::vector<float> m_afDirectional;
        std::vector<float> m_afSpeed;
        std::vector<float> m_afFlexibility;
        float m_fShimmer = 0.0f;
        float m_fIndependence = 0.0f;
    };

    void Write() override;

    CWindConfigCommonWriter m_cCommon;
    // Shared motion, level 1, level 2.
    std::array<CBranchWriter, 3> m_aBranches;
    CRippleWriter m_cRipple;
    float m_fStartHeight = 0.0f;
    float m_fLevel1StretchLimit = 0.0f;
    float m_fLevel2StretchLimit = 0.0f;
    bool m_bSharedEnabled = false;
    bool m_bLevel1Enabled = false;
    bool m_bLevel2Enabled = false;
    bool m_bRippleEnabled = false;
    bool m_bShimmerEnabled = false;

protected:
    // Field 0; a file kind with a longer common table writes its own.
    virtual void AddCommonTable();
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
