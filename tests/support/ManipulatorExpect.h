/*
 * Checks a node's arc handle field by field against expected values. The checks are non-fatal, so
 * one run reports every field that differs.
 */
#pragma once

#include "nodes/SManipulatorHandle.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

// What a property arc of a node is expected to carry; radii are absolute, the half span in degrees.
struct SArcExpectation
{
    const char* m_szLabel;
    std::int32_t m_nTarget;
    float m_fInner;
    float m_fOuter;
    float m_fHalfSpan;
    std::int32_t m_nSegments;
    float m_fDrag;
    std::uint8_t m_uFlag;
};

inline void ExpectArcHandle(const SManipulatorHandle& handle, const SArcExpectation& arc, const CNode* pOwner)
{
    EXPECT_EQ(handle.m_nKind, SManipulatorHandle::knKindNode);
    EXPECT_EQ(handle.m_pNode, pOwner);
    EXPECT_EQ(handle.m_strName, QString::fromLatin1(arc.m_szLabel));
    EXPECT_EQ(handle.m_nTarget, arc.m_nTarget);
    EXPECT_NEAR(handle.m_afArcRadii[0], arc.m_fInner, 1e-5f);
    EXPECT_NEAR(handle.m_afArcRadii[1], arc.m_fOuter, 1e-5f);
    // The arc is expected to be symmetric about zero and in radians: a half span of 30 degrees
    // gives -0.5236 here and 0.5236 in the next check.
    EXPECT_NEAR(handle.m_afArcAngles[0], -arc.m_fHalfSpan * 0.017453292f, 1e-6f);
    EXPECT_NEAR(handle.m_afArcAngles[1], arc.m_fHalfSpan * 0.017453292f, 1e-6f);
    EXPECT_EQ(handle.m_nArcSegments, arc.m_nSegments);
    // Both drag factors must equal the one expected value.
    EXPECT_FLOAT_EQ(handle.m_afDragFactors[0], arc.m_fDrag);
    EXPECT_FLOAT_EQ(handle.m_afDragFactors[1], arc.m_fDrag);
    EXPECT_EQ(handle.m_auFlags[1], arc.m_uFlag);
}
