#pragma once

#include "framework/ZelPropertyValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One record of a node class's static property table: everything a generator needs to create the
// property for it and everything a node needs to read its parameter for it. Built once per class.
struct SPropertyTemplate
{
    // Curve and spline behaviour.
    static constexpr std::uint8_t kA0ProfileCurve = 0x01;
    static constexpr std::uint8_t kA1ParentCurve = 0x02;
    static constexpr std::uint8_t kA2Distribution = 0x04;
    static constexpr std::uint8_t kA3SecondEditorColor = 0x08;
    static constexpr std::uint8_t kA4VarianceButton = 0x10;
    static constexpr std::uint8_t kA5ValueRow = 0x20;
    static constexpr std::uint8_t kA6InvalidateNode = 0x40;
    static constexpr std::uint8_t kA7InvalidateGeometry = 0x80;
    // Kind of per-node property.
    static constexpr std::uint8_t kB0MaterialList = 0x01;
    static constexpr std::uint8_t kB1Multi = 0x02;
    static constexpr std::uint8_t kB2GeometryColumn = 0x04;
    static constexpr std::uint8_t kB3CardsFirst = 0x08;
    static constexpr std::uint8_t kB4SimpleLeaf = 0x10;
    static constexpr std::uint8_t kB5DisplacementList = 0x20;
    static constexpr std::uint8_t kB6RefreshPropertyBar = 0x40;
    static constexpr std::uint8_t kB7RefreshEditor = 0x80;
    // Reactions.
    static constexpr std::uint8_t kC0ReloadAll = 0x01;
    static constexpr std::uint8_t kC1PerNodeRandom = 0x02;
    static constexpr std::uint8_t kC2Rebuild = 0x04;
    static constexpr std::uint8_t kC3DisplayOnly = 0x08;
    static constexpr std::uint8_t kC4CurveTarget = 0x10;
    static constexpr std::uint8_t kC5PositionClamp = 0x20;
    static constexpr std::uint8_t kC6ProfileClamp = 0x40;
    static constexpr std::uint8_t kC7CompanionVariance = 0x80;
    // Persistence and reactions.
    static constexpr std::uint8_t kD0Saved = 0x01;
    static constexpr std::uint8_t kD1ResetControlPoints = 0x02;
    static constexpr std::uint8_t kD2SpikesFirst = 0x04;
    static constexpr std::uint8_t kD3PlainBoolean = 0x08;
    static constexpr std::uint8_t kD4Inherit = 0x10;
    static constexpr std::uint8_t kD6FirstGuide = 0x40;
    static constexpr std::uint8_t kD7FullRecompute = 0x80;
    // Multi-property columns.
    static constexpr std::uint8_t kE0LightChange = 0x01;
    static constexpr std::uint8_t kE1Seed = 0x02;
    static constexpr std::uint8_t kE2MeshColumn = 0x04;
    static constexpr std::uint8_t kE3ResetLinks = 0x08;
    static constexpr std::uint8_t kE4UvPatchColumn = 0x10;
    // Bits that the node's own per-node properties read with a meaning of their own.
    static constexpr std::uint8_t kB0MultiRowReset = 0x01;
    static constexpr std::uint8_t kB6NoGeneratedEntry = 0x40;
    static constexpr std::uint8_t kC0RebuildPropertyBar = 0x01;
    static constexpr std::uint8_t kE3InvalidateParent = 0x08;

    std::vector<std::int32_t> m_anValues; // copied with the record, not read by the base
    QStringList m_astrEnumNames;
    QList<qint32> m_anEnumValues; // used when as many as the names, else the names' positions
    QString m_strKey;
    QString m_strEditorName;
    ZelPropertyValue m_defaultValue;
    ZelPropertyValue m_defaultVariance;
    std::int32_t m_nType = 4;
    std::int32_t m_nSeedSlot = -1;
    std::int32_t m_nRedirectIndex = -1;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 1.0f;
    std::int32_t m_nParentCurvePreset = 1;
    std::int32_t m_nProfileCurvePreset = 4;
    std::int32_t m_nPropertyPosition = -1;
    std::int32_t m_nCustomId = -1;
    std::uint8_t m_uFlagsA = 0x30;
    std::uint8_t m_uFlagsB = 0;
    std::uint8_t m_uFlagsC = 0;
    std::uint8_t m_uFlagsD = 0x01;
    std::uint8_t m_uFlagsE = 0;

    bool HasA(std::uint8_t uBit) const { return (m_uFlagsA & uBit) != 0; }
    bool HasB(std::uint8_t uBit) const { return (m_uFlagsB & uBit) != 0; }
    bool HasC(std::uint8_t uBit) const { return (m_uFlagsC & uBit) != 0; }
    // A record that generators hold as a spline property: it has a profile or parent curve, or is a curve target.
    bool IsSplineRecord() const { return HasA(kA0ProfileCurve) || HasA(kA1ParentCurve) || HasC(kC4CurveTarget); }
    bool HasD(std::uint8_t uBit) const { return (m_uFlagsD & uBit) != 0; }
    bool HasE(std::uint8_t uBit) const { return (m_uFlagsE & uBit) != 0; }

    // Type, default and variance from a compact template table's row: 'A' and 'B' are yes/no
    // records, 'I' whole numbers, anything else real numbers. Yes/no records have no variance.
    void SetTypedDefault(char cType, float fDefault, float fVariance);
    // The profile and parent curve presets of a table row (0: the record has no such curve); answers
    // the curve bits of m_uFlagsA they imply, for the caller to combine with its other bits.
    std::uint8_t SetCurvePresets(std::int32_t nProfilePreset, std::int32_t nParentPreset);
};
