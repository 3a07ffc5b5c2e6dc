#pragma once

#include "model/generators/GeneratorRowProperty.h"

#include "model/document/CDocumentConsoleApp.h"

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

protected:
    void WriteText(const char* pText) override { m_strText += pText; }

private:
    std::string m_strText;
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
