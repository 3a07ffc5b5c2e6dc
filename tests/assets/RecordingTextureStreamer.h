#pragma once

#include "assets/CAssetsOwner.h"
#include "assets/CTextureStreamer.h"

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// A texture streamer without a thread for the asset tests: it records every request, loads
// immediate ones at once, and keeps queued ones until the test finishes them. Like the real one it
// gives a request without pixels a 16 x 16 placeholder.
class CRecordingTextureStreamer : public CTextureStreamerAPI
{
public:
    struct SRecord
    {
        STextureStreamRequest m_request; // without pixels
        bool m_bImmediate = false;
        // Level 0 of the pixels the request brought, if any.
        std::vector<std::uint8_t> m_acPixels;
    };

    ~CRecordingTextureStreamer() override
    {
        for (STextureStreamRequest& request : m_queue)
            delete[] request.Pixels;
        for (STextureStreamRequest& request : m_done)
            delete[] request.Pixels;
    }

    bool GetProgress(float* pfProgress) override
    {
        if (pfProgress != nullptr)
            *pfProgress = m_queue.empty() ? 1.0f : 0.0f;
        return false;
    }

    void RequestTexture(STextureStreamRequest& request, bool bImmediate) override
    {
        SRecord record;
        record.m_request = request;
        record.m_request.Pixels = nullptr;
        record.m_bImmediate = bImmediate;
        if (request.Pixels != nullptr)
        {
            const size_t nBytes = size_t(request.OutputWidth) * size_t(request.OutputHeight) * 4;
            record.m_acPixels.assign(request.Pixels, request.Pixels + nBytes);
        }
        m_aRecords.push_back(std::move(record));

        if (bImmediate)
        {
            LoadTexture(request);
            return;
        }
        if (CTextureStreamer::HasWork(request))
        {
            STextureStreamRequest queued = request;
            queued.Pixels = nullptr;
            m_queue.push_back(std::move(queued));
        }
        if (request.Pixels == nullptr)
            CTextureStreamer::FillPlaceholder(request);
    }

    bool TakeFinishedTexture(STextureStreamRequest& request) override
    {
        if (m_done.empty())
            return false;
        request = m_done.front();
        m_done.pop_front();
        return true;
    }

    // Loads every queued request, as the thread would.
    void Finish()
    {
        while (!m_queue.empty())
        {
            STextureStreamRequest request = m_queue.front();
            m_queue.pop_front();
            LoadTexture(request);
            m_done.push_back(request);
        }
    }

    std::vector<SRecord> m_aRecords;
    std::deque<STextureStreamRequest> m_queue;
    std::deque<STextureStreamRequest> m_done;
};

// A model that answers the light and culling queries from its members and counts notifications.
class CMaterialTestOwner : public CAssetsOwner
{
public:
    void OnDisplacementAssetsChanged(bool bGenerators, bool bRoot) override
    {
        if (bGenerators && bRoot)
            ++m_nDisplacementChanges;
    }
    std::array<float, 4> GetAmbientOcclusionSettings() const override { return m_vAmbientOcclusion; }
    std::array<float, 4> GetGroundEffect() const override { return m_vGroundEffect; }
    bool GetFlipBacksideNormals() const override { return m_bFlipBackside; }
    bool IsForceCulling() const override { return m_bForceCulling; }
    bool GetDrawSwitch() const override { return m_bDrawSwitch; }

    int m_nDisplacementChanges = 0;
    std::array<float, 4> m_vAmbientOcclusion = {0.0f, 1.0f, 0.0f, 1.0f};
    std::array<float, 4> m_vGroundEffect = {};
    bool m_bFlipBackside = false;
    bool m_bForceCulling = false;
    bool m_bDrawSwitch = false;
};
