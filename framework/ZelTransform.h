#pragma once

#include "framework/SAxisAngle.h"
#include "framework/SVector3.h"
#include "framework/ZelPropertyContainer.h"

#include <array>
#include <cstdint>
#include <memory>

struct SMatrix4x4;
class ZelProperty;

// An optional placement in space held in ordinary saved properties (translation, rotation about an
// axis in degrees, scale), so documents, undo and the property bar treat it like any other value.
// The 4x4 matrix is only a cache, rebuilt from the properties on the first GetMatrix after a change.
class ZelTransform : public ZelPropertyContainer
{
public:
    ZelTransform();
    ~ZelTransform() override;

    void Update() override;
    // The three reset buttons.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;

    virtual bool IsTransformEditable() const;
    // Told that the placement changed (false) or that of an ancestor (true).
    virtual void InvalidateTransform(bool bFromAncestor);
    // Whether the object keeps a matrix at all; nodes and generators answer false.
    virtual bool HasTransform() const;
    virtual bool RecordsManipulationUndo() const;

    // Called once by the constructor of a class that wants a transform.
    void CreateTransformProperties(bool bTranslation, bool bRotation, bool bScale);
    void EnsureMatrix();
    // M = S·R·T: a point is scaled, then rotated, then moved. Leaves matOut untouched when the
    // object keeps no matrix.
    void GetMatrix(SMatrix4x4& matOut);
    // Writes a placement back into the properties; shear and mirroring are not kept.
    void SetMatrix(const SMatrix4x4& matTransform);

    SVector3 GetTranslation();
    void SetTranslation(const SVector3& vecTranslation);
    // The axis comes back normalised; (1, 0, 0) and 0 without a rotation group.
    SAxisAngle GetRotation();
    // An all-zero axis is stored as (1, 0, 0).
    void SetRotation(const SVector3& vecAxis, float fDegrees);
    // Each axis value times the uniform value.
    SVector3 GetScale();
    // Also sets the uniform value to 1.
    void SetScale(const SVector3& vecScale);

    bool IsMatrixDirty() const { return (m_uTransformFlags & kMatrixDirty) != 0; }

private:
    enum ETransformProperty
    {
        TP_TRANSLATION_X,
        TP_TRANSLATION_Y,
        TP_TRANSLATION_Z,
        TP_RESET_TRANSLATION,
        TP_AXIS_X,
        TP_AXIS_Y,
        TP_AXIS_Z,
        TP_ANGLE,
        TP_RESET_ROTATION,
        TP_SCALE_X,
        TP_SCALE_Y,
        TP_SCALE_Z,
        TP_SCALE_UNIFORM,
        TP_RESET_SCALING,
        TP_COUNT
    };

    static constexpr std::uint8_t kMatrixDirty = 0x01;

    ZelProperty* GetTransformProperty(ETransformProperty eEntry) const;
    bool HasTranslation() const { return GetTransformProperty(TP_TRANSLATION_X) != nullptr; }
    bool HasRotation() const { return GetTransformProperty(TP_AXIS_X) != nullptr; }
    bool HasScale() const { return GetTransformProperty(TP_SCALE_X) != nullptr; }
    void SetMatrixDirty() { m_uTransformFlags |= kMatrixDirty; }
    void RebuildMatrix();

    std::unique_ptr<SMatrix4x4> m_pMatrix;
    std::unique_ptr<std::array<ZelProperty*, TP_COUNT>> m_papTransformProperties; // entries may be null
    std::uint8_t m_uTransformFlags = kMatrixDirty;
};
