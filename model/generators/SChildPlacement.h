#pragma once

#include <cstdint>

class CGenerator;

// One child to be made on a parent node: where it sits, how it is turned and sized, and how it
// competes for an exclusive slot. Generation algorithms and the placement pipeline append these to
// a per-parent list; child placement turns each into exactly one node, removed ones included.
struct SChildPlacement
{
    // Bits of m_uFlags.
    static constexpr std::uint8_t kuFlagRemoved = 0x01;          // the node is made but marked removed
    static constexpr std::uint8_t kuFlagExclusive = 0x02;        // an extension of the parent
    static constexpr std::uint8_t kuFlagParentGeneration = 0x10;
    static constexpr std::uint8_t kuFlagOverride = 0x20;         // click placement: the override fields win
    static constexpr std::uint8_t kuFlagSiblingExtensions = 0x40;
    static constexpr std::uint8_t kuFlagHitIndex = 0x80;         // m_nHitIndex names a surface hit

    // Slots that are not split indices.
    static constexpr std::int32_t knSlotBottom = -5;
    static constexpr std::int32_t knSlotTemplateDefault = -1;

    bool HasFlag(std::uint8_t uFlag) const { return (m_uFlags & uFlag) != 0; }
    void SetFlag(std::uint8_t uFlag, bool bSet)
    {
        m_uFlags = bSet ? std::uint8_t(m_uFlags | uFlag) : std::uint8_t(m_uFlags & ~uFlag);
    }
    bool IsRemoved() const { return HasFlag(kuFlagRemoved); }
    void SetRemoved(bool bRemoved) { SetFlag(kuFlagRemoved, bRemoved); }
    bool IsExclusive() const { return HasFlag(kuFlagExclusive); }

    float m_fPosition = 0.0f;        // 0 at the parent's start, 1 at its end
    float m_fCurveCoordinate = 0.0f; // where parent-level curves are read for the child
    float m_fRoll = 0.0f;            // turns around the parent; never wrapped
    float m_fSizeScalar = 1.0f;
    CGenerator* m_pGenerator = nullptr; // not owned
    std::uint64_t m_uiReserved = 0;
    float m_fSink = 0.0f;
    std::int32_t m_anReserved[2] = {-1, -1};
    std::int32_t m_nAttachmentLevel = 2;
    std::int32_t m_nReserved = 0;
    std::int32_t m_nSlot = 0;
    float m_fPriority = 0.5f; // decides slot conflicts: the higher wins
    std::int32_t m_nIndex = 0;
    std::int32_t m_nRandomId = 0;
    std::int32_t m_nAnchorIndex = -1;
    std::int32_t m_nOverrideAnchorIndex = 0;
    float m_fOverridePosition = 0.0f;
    float m_fOverrideCurveCoordinate = 0.0f;
    std::int32_t m_nHitIndex = -1;
    std::uint8_t m_uFlags = 0;
};
