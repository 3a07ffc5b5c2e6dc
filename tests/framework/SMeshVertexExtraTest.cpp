/*
 * Checks the starting values of SMeshVertexExtra, which differ between the constructor and Init,
 * and which fields Lerp blends and which it copies from its first input.
 */
#include "framework/SMeshVertexExtra.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(SMeshVertexExtra, ConstructorAndInitDefaults)
{
    SMeshVertexExtra e;
    EXPECT_EQ(e.m_vAmbientOcclusion[0], 1.0f);
    EXPECT_EQ(e.m_vAmbientOcclusion[1], 0.0f);
    EXPECT_EQ(e.m_vAmbientOcclusion[2], 0.0f);
    EXPECT_EQ(e.m_vAmbientOcclusion[3], 1.0f);
    EXPECT_EQ(e.m_vSavedPosition, SVector3(0, 0, 0));

    // A bone id other than 0 shows that Init resets a field already in use.
    e.m_nBoneId = 4;
    e.Init();
    EXPECT_EQ(e.m_vAmbientOcclusion[0], 0.0f);
    EXPECT_EQ(e.m_vAmbientOcclusion[2], 1.0f);
    EXPECT_EQ(e.m_vAmbientOcclusion[3], 1.0f);
    EXPECT_EQ(e.m_nBoneId, 0);
    EXPECT_EQ(e.m_vSavedPosition, SVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_EQ(e.m_vLodSource, SVector3(0, 0, 0));
}

TEST(SMeshVertexExtra, LerpCopiesBoneAndCarriedWords)
{
    SMeshVertexExtra a;
    SMeshVertexExtra b;
    a.m_nBoneId = 3;
    b.m_nBoneId = 8;
    // Carried words are opaque bits: a blend of 0xdeadbeef and 1 would match neither, so the first
    // input's word must come through unchanged.
    a.m_auiCarried[0] = 0xdeadbeefu;
    b.m_auiCarried[0] = 1u;
    a.m_vLodSource = {0, 2, 4};
    b.m_vLodSource = {2, 4, 8};
    a.m_afValues7[0] = 1.0f;
    b.m_afValues7[0] = 2.0f;

    SMeshVertexExtra r;
    SMeshVertexExtra::Lerp(r, a, b, 0.5f);
    EXPECT_EQ(r.m_nBoneId, 3);
    EXPECT_EQ(r.m_auiCarried[0], 0xdeadbeefu);
    EXPECT_EQ(r.m_vLodSource, SVector3(1, 3, 6));
    EXPECT_EQ(r.m_afValues7[0], 1.5f);
    EXPECT_EQ(r.m_vAmbientOcclusion[3], 1.0f);
}
