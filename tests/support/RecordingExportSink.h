#pragma once

#include "nodes/IExportGeometrySink.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <cstdint>
#include <vector>

// An export that keeps every batch and bone id handed to it, for tests of what nodes submit.
class CRecordingExportSink : public IExportGeometrySink
{
public:
    const SExportOptions& GetExportOptions() const override { return m_options; }
    void SetCurrentLod(int nLod) override { m_options.m_nCurrentLod = nLod; }
    void AddBatch(const SGeometryBatch& sBatch) override { m_aBatches.push_back(sBatch); }
    void AddBone(const SBoneRecord& sBone, CNode* /*pNode*/) override { m_aBones.push_back(sBone.m_uiID); }
    void AddCollisionObject(const SExportCollisionObject& /*sObject*/) override {}

    SExportOptions m_options;
    std::vector<SGeometryBatch> m_aBatches;
    std::vector<std::uint32_t> m_aBones;
};
