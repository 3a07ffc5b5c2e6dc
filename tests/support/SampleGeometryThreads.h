#pragma once

#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A sample computed by its model, its export geometry made with the options and its materials
// built, then read(geometry, model) as floats: the same bits on one thread and on eight.
template <typename TRead>
void ExpectSampleGeometryReadsAlikeOnOneAndEightThreads(const char* pSample, const SExportOptions& o, TRead read)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load(pSample));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto [afOne, afEight] = BuildOnOneAndEightThreads([&]() {
        CTreeGeometry geometry(model, o);
        model.PrepareForExport(geometry);
        EXPECT_TRUE(geometry.BuildMaterials(nullptr));
        return std::vector<float>(read(geometry, model));
    });
    ASSERT_GT(afOne.size(), 256u);
    ASSERT_EQ(afOne.size(), afEight.size());
    EXPECT_EQ(std::memcmp(afOne.data(), afEight.data(), afOne.size() * sizeof(float)), 0);
}
