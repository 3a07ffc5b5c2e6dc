#pragma once

class CUsdaPrim;

// What an export made of one geometry node, kept across the frames of an animated export.
struct SUsdNodeRecord
{
    CUsdaPrim* m_pMesh = nullptr;
    CUsdaPrim* m_pSpine = nullptr;
};
