#pragma once

#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeClassTemplate.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// What every node type answers alike, written once: its identity (row eType of the type table),
// cloning, the class template that all nodes of the type share, and one random cursor per declared
// seed. A type derives as `class CCapNode : public TNodeType<CCapNode, NODE_TYPE_CAP>` (TBase is an
// intermediate such as CPointNode when it has one), has an ERecord enum ending in RECORD_COUNT and
// describes its template with three static members:
//     static std::vector<QString> ClassSeedNames();    // "Random Seeds:..." per seed slot
//     static void FillRecords(std::vector<SPropertyTemplate>& aRecords);   // RECORD_COUNT fresh records
//     static std::vector<int> ClassPropertyOrder();    // the order generators create the properties in
template <class TNode, ENodeType eType, class TBase = CNode>
class TNodeType : public TBase
{
public:
    static constexpr ENodeType keNodeType = eType;

    int GetNodeTypeIndex() const override { return eType; }
    CNode* Clone() const override { return new TNode; }

    const std::vector<QString>& GetSeedNames() const override { return ClassTemplate().m_astrSeedNames; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override { return ClassTemplate().m_aRecords; }
    const std::vector<int>& GetPropertyOrder() const override { return ClassTemplate().m_anOrder; }
    std::map<QString, int>& GetPropertyNameMap() const override { return ClassTemplate().m_mapNames; }
    std::uint32_t* GetSeedCounter(int nSeed) override
    {
        if (nSeed < 0 || std::size_t(nSeed) >= m_auSeedCounters.size())
            return nullptr;
        return &m_auSeedCounters[std::size_t(nSeed)];
    }
    // Built once per run; the error report names the template after the class ("BaseNode template").
    void BuildPropertyTemplate() override
    {
        // Each node of the type comes through here: a built template needs none of its inputs made again.
        if (!ClassTemplate().m_aRecords.empty())
            return;
        const QString strTemplateName =
            QString::fromLatin1(GetNodeTypeIdentity(eType).m_szClassName + 1) + QStringLiteral(" template");
        ::BuildPropertyTemplate(ClassTemplate(), this->GetName(), strTemplateName, TNode::ClassSeedNames(),
                                TNode::RECORD_COUNT, TNode::FillRecords, TNode::ClassPropertyOrder());
    }

protected:
    // The type's own parameter block, every entry at its record's default, as the node's parameters.
    template <class TParameters>
    void UseParameters(TParameters& aParameters)
    {
        const std::vector<SPropertyTemplate>& aRecords = ClassTemplate().m_aRecords;
        for (std::size_t i = 0; i < aParameters.size(); ++i)
        {
            aParameters[i].Reset();
            if (i < aRecords.size())
                aParameters[i].m_base = aRecords[i].m_defaultValue;
        }
        this->m_pParameters = aParameters.data();
    }

    // The template exists before the type's own constructor runs, so it may read the defaults.
    // Every node keeps one cursor per seed its type declares.
    TNodeType()
    {
        BuildPropertyTemplate();
        m_auSeedCounters.assign(ClassTemplate().m_astrSeedNames.size(), 0u);
    }

private:
    static SNodeClassTemplate& ClassTemplate()
    {
        static SNodeClassTemplate s_template;
        return s_template;
    }

    std::vector<std::uint32_t> m_auSeedCounters;
};
