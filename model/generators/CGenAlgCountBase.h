#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <QString>

// What the "Flood" and "Parent" modes share: a number of children that is an absolute count plus
// a count per unit of the parent's length, and no use of First and Last, so the generator's
// placement settings are hidden while either is the current mode.
class CGenAlgCountBase : public CGenerationAlgorithm
{
public:
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    // Reads the nodes of its parent generator.
    bool FlagsParentGenerator() const override;

protected:
    explicit CGenAlgCountBase(CGenerator* pGenerator);

    // "Generation:<strMode>:Absolute" and "Generation:<strMode>:+ Relative".
    void CreateCountProperties(const QString& strMode);
    CSplineProperty* GetAbsolute() const { return m_pAbsolute; }
    CSplineProperty* GetRelative() const { return m_pRelative; }

private:
    CSplineProperty* m_pAbsolute = nullptr;
    CSplineProperty* m_pRelative = nullptr;
};
