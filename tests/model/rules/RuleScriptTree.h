#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/rules/CRuleScript.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The small installed sample (generators Tree, Trunk, Limbs and Branches) with its rule-script host,
// loaded as the program loads it; the tests read what the runs printed.
class CRuleScriptTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.Load("Learning/Bare_tree.avp"));
        TakeText();
    }

    CRuleScript& Rules() { return *m_tree.Model().GetRuleScript(); }

    CGenerator* Generator(const char* szName)
    {
        for (CGenerator* pGenerator : m_tree.Model().GetGenerators())
        {
            if (pGenerator->GetName() == QLatin1String(szName))
                return pGenerator;
        }
        ADD_FAILURE() << "no generator " << szName;
        return nullptr;
    }

    // The first spline property of the generator that passes the test, or null.
    CSplineProperty* FindSpline(CGenerator* pGenerator, const std::function<bool(CSplineProperty&)>& accept)
    {
        for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
        {
            auto* pSpline = dynamic_cast<CSplineProperty*>(pGenerator->GetProperty(i));
            if (pSpline != nullptr && accept(*pSpline))
                return pSpline;
        }
        return nullptr;
    }

    ZelProperty* FindOfType(CGenerator* pGenerator, int nType)
    {
        for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
        {
            ZelProperty* pProperty = pGenerator->GetProperty(i);
            if (!pProperty->IsSplineProperty() && !pProperty->IsMultiProperty() && !pProperty->IsRowProperty() &&
                pProperty->GetType() == nType && !pProperty->HasEnumNames())
                return pProperty;
        }
        return nullptr;
    }

    // Declares and runs the script once with its effects; what both runs printed.
    std::string Run(const std::string& strScript)
    {
        Rules().SetScript(strScript);
        Rules().RunScript();
        return TakeText();
    }

    std::string TakeText()
    {
        std::string strText;
        strText.swap(m_tree.m_app.m_strText);
        return strText;
    }

    // The host's messages in their order, one a line.
    std::string Messages()
    {
        std::string strText;
        for (const std::string& strMessage : Rules().GetMessages())
            strText += strMessage + "\n";
        return strText;
    }

    static std::string Key(const ZelProperty* pProperty) { return pProperty->GetEditorName().toStdString(); }

    SSampleTree m_tree;
};
