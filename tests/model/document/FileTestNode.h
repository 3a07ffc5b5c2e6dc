#pragma once

#include "nodes/SPropertyTemplate.h"
#include "tests/model/TestNodeTypes.h"

#include <QString>

#include <vector>

// The one property of CFileTestNode's generators.
inline constexpr const char* kpFileTestProperty = "Texture:File";

// A branch type whose generators name a file, as a texture or mesh property does, so that copies,
// pastes and package saves move a path.
class CFileTestNode : public CTestBranchNode
{
public:
    CNode* Clone() const override { return new CFileTestNode; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override
    {
        static const std::vector<SPropertyTemplate> s_aTemplates = {
            TestPropertyTemplate(kpFileTestProperty, PT_FILENAME)};
        return s_aTemplates;
    }
    const std::vector<int>& GetPropertyOrder() const override
    {
        static const std::vector<int> s_anOrder = {0};
        return s_anOrder;
    }
};
