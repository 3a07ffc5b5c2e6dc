#pragma once

#include "framework/ZelProperty.h"

#include <QString>
#include <QStringList>

class ZelMasterXMLInterface;
class ZelPropertyContainer;

// Chooses a UV area of a material (or the whole map) and where along V it is used. The choice
// lives in the fields; the value only flips between 0 and 1 on each change, so the change reaches
// the container like any other property change.
class CUvPatchProperty : public ZelProperty
{
public:
    // m_nAreaIndex values below the named areas.
    static constexpr int kWholeMap = -10;
    static constexpr int kSpecialArea = -9;
    // m_eVSetting values.
    static constexpr int kVAnywhere = 0;
    static constexpr int kVFirst = 1;

    // The names of the UV areas of a material, in area order, as the owner's asset library holds
    // them. False when the owner has no asset library (it is not a generator).
    using UvAreaNameSource = bool (*)(ZelPropertyContainer* pOwner, int nMaterialId, QStringList& astrNames);
    // Installed by the layer that knows generators and their asset libraries; null: none.
    static void SetUvAreaNameSource(UvAreaNameSource pSource);

    // A Real property with saved set, choosing the whole map anywhere along V.
    CUvPatchProperty(const QString& strName, ZelPropertyContainer* pOwner);
    ~CUvPatchProperty() override;

    // The editor name with its last component replaced by the choice: "Mesh:[Whole map, Anywhere] ...".
    QString GetEditorName() const override;
    virtual bool IsUvPatchProperty() const;

    int GetMaterialId() const { return m_nMaterialId; }
    void SetMaterialId(int nMaterialId) { m_nMaterialId = nMaterialId; }
    int GetVSetting() const { return m_eVSetting; }
    int GetAreaIndex() const { return m_nAreaIndex; }
    // Callers that change the area follow with MarkChanged.
    void SetAreaIndex(int nAreaIndex) { m_nAreaIndex = nAreaIndex; }

    // Flips the value between 0 and 1 as a reported change, then reads it so the container refreshes.
    void MarkChanged();
    void SetVSetting(int eVSetting);

    // "m_eVSetting" and "m_nAreaIndex" under the cursor element.
    void WriteXml(ZelMasterXMLInterface& xml) const;
    // Missing keys read as anywhere along V and the whole map; the value flips once.
    void ReadXml(ZelMasterXMLInterface& xml);

private:
    int m_nMaterialId = -1; // none until the owner names the material
    int m_eVSetting = kVAnywhere;
    int m_nAreaIndex = kWholeMap;
};
