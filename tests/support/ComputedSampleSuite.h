#pragma once

#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

// A suite whose tests share one installed sample, loaded by the document and computed headless once.
class CComputedSampleSuite : public ::testing::Test
{
protected:
    // For the suite's SetUpTestSuite: a path below the installed samples folder.
    static void LoadSample(const char* szPath)
    {
        s_pSample = new SSampleTree;
        ASSERT_TRUE(s_pSample->Load(szPath));
        ASSERT_TRUE(s_pSample->Model().ComputeHeadless(0));
    }
    static void TearDownTestSuite()
    {
        delete s_pSample;
        s_pSample = nullptr;
    }

    inline static SSampleTree* s_pSample = nullptr;
};
