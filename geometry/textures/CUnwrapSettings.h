#pragma once

#include "geometry/textures/IUnwrapSettings.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class CTreeModel;

// The process-wide unwrapped-mesh settings that every export's unwrapping reads, whether or not
// their dialog was shown. File > Export, the command line and the atlas maker configure it; the
// dialog edits it.
class CUnwrapSettings : public IUnwrapSettings
{
public:
    enum EControlMode
    {
        CONTROL_GEOMETRY_TYPE = 0,
        CONTROL_MATERIAL = 1,
        CONTROL_GENERATOR = 2
    };
    static constexpr int kMinSize = 128;
    static constexpr int kDefaultMaxSize = 8192;
    static constexpr int kDefaultSize = 512;
    static constexpr int kDefaultFavor = 25;

    struct SRow
    {
        QString m_strLabel;
        bool m_bUnwrapped = false;
        // The scale slider, 0 to 1000.
        int m_nScale = 1000;
    };

    // With bRecreate a fresh record of defaults replaces the existing one.
    static CUnwrapSettings& Instance(bool bRecreate = false);
    // The record when one was made, else null: exports without it keep their own defaults.
    static CUnwrapSettings* Existing();

    // Attaches the model whose materials and generators the rows list; nMaxSize is the largest
    // renderbuffer the graphics card takes (0 when unknown). The first model converts the size.
    void SetModel(CTreeModel* pModel, int nMaxSize);
    CTreeModel* GetModel() const { return m_pModel; }
    void SetDefaults(int nSize, bool bFavorTexture);
    // Chooses the layout; the size is rescaled only when the layout really changes.
    void UpdateType(bool bAtlas);
    void SetControlMode(int nMode);
    void RefillControls();

    void SetSize(int nSize);
    int GetSize() const { return m_nSize; }
    int GetMaxSize() const { return m_nMaxSize; }
    bool IsAtlasLayout() const { return m_bAtlas; }
    void SetFavorArea(int nFavor);
    QString SizeLabel() const;

    const std::vector<SRow>& Rows() const { return m_aRows; }
    int GetControlFor(const CGenerator* pGenerator) const;
    bool IsRowEnabled(int nRow) const;
    float GetRowWeight(int nRow) const;
    void SetRowEnabled(int nRow, bool bUnwrapped);
    void SetRowSlider(int nRow, float fValue);
    void SetRowScale(int nRow, int nScale);

    // IUnwrapSettings
    int GetControlMode() const override { return m_nControlMode; }
    int GetFavorArea() const override { return m_nFavor; }
    int GetGeneratorRow(const CGenerator* pGenerator) const override { return GetControlFor(pGenerator); }
    bool IsRowUnwrapped(int nRow) const override { return IsRowEnabled(nRow); }
    float GetRowScale(int nRow) const override { return GetRowWeight(nRow); }
    bool UsesUdimLayout() const override { return !m_bAtlas; }
    int GetBakeSize() const override { return m_nSize; }

private:
    const SRow* Row(int nRow) const;

    CTreeModel* m_pModel = nullptr;
    bool m_bModelSeen = false;
    bool m_bAtlas = true;
    int m_nSize = kDefaultSize;
    int m_nMaxSize = kDefaultMaxSize;
    int m_nFavor = kDefaultFavor;
    int m_nControlMode = CONTROL_GEOMETRY_TYPE;
    std::vector<SRow> m_aRows;
    std::map<const CGenerator*, int> m_mapGeneratorRows;
};
