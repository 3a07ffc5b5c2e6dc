#pragma once

#include "framework/ZelProperty.h"

#include <QString>

#include <memory>

class ZelInterpColorPropertyDef;
class ZelPropertyContainer;

// A colour that blends between two companion colours by a companion amount. The companions are
// ordinary properties of the same container, keyed by the colour's name followed by ":High color",
// ":Low color" and ":Interpolation", so documents and scripts reach them like any other property.
class ZelInterpColorProperty : public ZelProperty
{
public:
    // Companion key suffixes; renaming keeps them, so documents find the companions again.
    static const char* const kHighColorSuffix;
    static const char* const kLowColorSuffix;
    static const char* const kInterpolationSuffix;

    // Makes the three companions in pOwner with the same saved flag; the caller adds the colour itself.
    ZelInterpColorProperty(const QString& strName, ZelPropertyContainer* pOwner, int nSaved);
    // While the container lives, the companions go with the colour.
    ~ZelInterpColorProperty() override;

    // The companions follow only when the colour itself took the name; true when all four did.
    bool SetName(const QString& strName) override;
    // The interpolation amount.
    double GetReal() override;
    qint32 GetRawValue() override;
    bool SetColor(float fRed, float fGreen, float fBlue, float fAlpha) override;
    bool SetRawValue(qint32 nValue) override;
    // The colour or any companion changed.
    bool IsChanged() const override;

    // Deletes the companions through the container; the container calls it before deleting the colour.
    void RemoveSubProperties();

    // Null once removed, or when the colour has no container.
    ZelProperty* GetHighColor() const;
    ZelProperty* GetLowColor() const;
    ZelProperty* GetInterpolation() const;

private:
    std::unique_ptr<ZelInterpColorPropertyDef> m_pDef;
};
