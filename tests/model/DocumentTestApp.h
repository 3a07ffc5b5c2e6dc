#pragma once

#include "model/generators/GeneratorRowProperty.h"

#include "framework/NavigationGestures.h"
#include "model/document/CDocumentConsoleApp.h"

#include <cstdint>
#include <string>

// The headless application of one active document, keeping what is printed for the test to read.
class CDocumentTestApp : public CDocumentConsoleApp
{
public:
    void SetActiveDocument(CTreeDocument* pDocument) { SetDocument(pDocument); }

    // Everything printed since the last call.
    std::string TakeText()
    {
        std::string strText;
        strText.swap(m_strText);
        return strText;
    }

    // Deleting generators with edited nodes asks first; tests always go on.
    bool ConfirmEditLoss(int /*nCount*/) override { return true; }

    // A drag as the main window reports it: the buttons held, whether a value control or the view
    // is being dragged, and the keys held (upper-case characters). Nothing by default.
    SNavigationInput GetNavigationInput() override { return m_input; }
    bool IsInteracting() override { return m_bInteracting; }
    bool IsKeyDown(char chKey) override { return m_strKeys.find(chKey) != std::string::npos; }
    SNavigationInput m_input;
    bool m_bInteracting = false;
    // The tree window's editing mode (1 node editing); generator editing by default.
    int GetManipulatorMode() override { return m_nEditingMode; }
    int m_nEditingMode = 0;
    std::string m_strKeys;

    // Numbered identifiers in place of fresh ones, so that a document saved twice is the same file.
    SGUID CreateGUID() override
    {
        if (!m_bNumberedGUIDs)
            return CDocumentConsoleApp::CreateGUID();
        SGUID sGUID;
        sGUID.m_nData1 = ++m_uLastGUID;
        return sGUID;
    }
    bool m_bNumberedGUIDs = false;

    // The wind layout a tree window would report (6 games, 7 visual effects); none by default.
    int GetVertexAttributeLayout() override { return m_nVertexAttributeLayout; }
    int m_nVertexAttributeLayout = 9;

protected:
    void WriteText(const char* pText) override { m_strText += pText; }

private:
    std::string m_strText;
    std::uint32_t m_uLastGUID = 0;
};

// The document application whose generators get the weight and UV patch columns of their asset
// rows, as in the program; without them a generator has no material rows.
class CGeneratorRowsTestApp : public CDocumentTestApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};
