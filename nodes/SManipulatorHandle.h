#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <QString>

#include <cstdint>
#include <vector>

class CNode;
class ZelDisplayObject;
class ZelProperty;

// One viewport handle a node offers: where and how the node manipulator draws it and which of the
// node's edits a drag changes. Node types fill the fields they use; the rest keep these defaults.
struct SManipulatorHandle
{
    static constexpr std::int32_t knKindNode = 4;       // a property arc of the node
    static constexpr std::int32_t knKindForceMarker = 5;

    std::int32_t m_nKind = 0;
    CNode* m_pNode = nullptr; // not owned
    double m_dValue = 0.0;    // the node's own value of the quantity, or 0
    SMatrix3x3 m_matFrame;
    SVector3 m_vecPosition;
    SVector3 m_vecSecondPoint;
    float m_fSize = 0.0f;
    float m_afDragFactors[2] = {1.0f, 1.0f}; // mouse motion to value
    std::uint8_t m_uActive = 0;              // set once the handle is configured
    std::int32_t m_nTarget = -1;             // which edit the handle drives
    std::int32_t m_nSecondTarget = -1;
    QString m_strName;
    QString m_strSecondName;
    float m_fLength = 0.0f;
    float m_fWidth = 0.0f;
    std::int32_t m_nColorCode = 2;
    float m_afRange[2] = {0.0f, 0.0f}; // lower and upper limit of an angular handle
    std::uint8_t m_auFlags[4] = {0, 0, 0, 0};
    // Property arcs: the node's own edit property a drag changes (not owned), the arc's inner and
    // outer radius, its start and end angle (radians) and segment count; which drag measure counts
    // (0 the first over the first factor, 1 the second over the second) and how it is measured.
    ZelProperty* m_pProperty = nullptr;
    float m_afArcRadii[2] = {0.0f, 0.0f};
    float m_afArcAngles[2] = {0.0f, 0.0f};
    std::int32_t m_nArcSegments = 0;
    std::uint8_t m_uMeasure = 0;
    std::uint8_t m_uDragReference = 0;
    std::uint8_t m_uDimmed = 0;
    std::uint8_t m_uReadOnly = 0;
    // Identity of the node manipulator's own gizmo handles (one bit each); 0 for a node's handles.
    std::int32_t m_nBuiltInBit = 0;
    // Size and falloff handles are dragged along a direction rather than around an arc.
    bool m_bHasDirection = false;

    // Working state of the node manipulator while it drags the handle.
    std::int32_t m_nDragState = 0;
    float m_fDragScale = 1.0f;
    double m_dDragStart = -1.0;
    std::vector<SVector3> m_aDragPoints;
    std::vector<float> m_afDragValues;
    ZelDisplayObject* m_pDragObject = nullptr; // not owned

    // The handle drives an edit or drags an object.
    bool IsTargeted() const;
};
