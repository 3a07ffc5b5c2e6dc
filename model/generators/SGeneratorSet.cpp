/*
 * Keeps a choice of generators as GUIDs, turns them back into pointers on request, and writes and
 * reads them as XML. Add and Remove touch only the GUIDs; Resolve looks each one up in the model's
 * list and drops those without a match, and ResolveInto and SelectAll build on it. ReadXml does
 * not consult the model, so references may be read before their generators exist, provided nothing
 * resolves the set in between.
 */
#include "model/generators/SGeneratorSet.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"

#include <string>

namespace
{
// Base64 of 16 bytes with its padding.
constexpr size_t knGuidTextLength = 24;

// The 16 bytes of a "guid" text; false unless the text is exactly one GUID, so that a longer or
// shorter value is never cut or padded into some other generator's identity.
bool DecodeGuid(std::string strText, SGUID& guid)
{
    const size_t nFirst = strText.find_first_not_of(" \t\r\n");
    const size_t nLast = strText.find_last_not_of(" \t\r\n");
    // Text of nothing but white space becomes empty here, because substr would throw with npos as
    // its start; the length test then rejects it.
    strText = nFirst == std::string::npos ? std::string() : strText.substr(nFirst, nLast - nFirst + 1);
    // Sixteen bytes are five groups of three plus one: 20 characters, then 2 more and "==", 24 in
    // all. The padding must be checked as well, since 24 characters with one "=" would hold 17
    // bytes and with none 18.
    if (strText.size() != knGuidTextLength || strText.compare(knGuidTextLength - 2, 2, "==") != 0)
        return false;
    SGUID decoded;
    // Decoding goes into a local, so the caller's guid is untouched on failure.
    if (!Base64Decode(strText.c_str(), &decoded, sizeof(SGUID)))
        return false;
    guid = decoded;
    return true;
}
} // namespace

void SGeneratorSet::Add(CGenerator* pGenerator)
{
    if (pGenerator != nullptr)
        m_setGuids.insert(pGenerator->GetGUID());
}

void SGeneratorSet::Remove(CGenerator* pGenerator)
{
    if (pGenerator != nullptr)
        m_setGuids.erase(pGenerator->GetGUID());
}

void SGeneratorSet::Resolve(std::vector<CGenerator*>& apGenerators)
{
    // Dead references are gathered first and erased after the loop, since erasing the element the
    // loop stands on would invalidate its iterator.
    std::vector<SGUID> aDead;
    for (const SGUID& guid : m_setGuids)
    {
        CGenerator* pFound = nullptr;
        // Without a model no reference finds a match and the whole set is emptied, so SetModel
        // must come before the first resolve.
        if (m_pModel != nullptr)
        {
            for (CGenerator* pGenerator : m_pModel->GetGenerators())
            {
                if (pGenerator != nullptr && pGenerator->GetGUID() == guid)
                {
                    pFound = pGenerator;
                    break;
                }
            }
        }
        if (pFound != nullptr)
            apGenerators.push_back(pFound);
        else
            aDead.push_back(guid);
    }
    for (const SGUID& guid : aDead)
        m_setGuids.erase(guid);
}

void SGeneratorSet::ResolveInto(std::set<CGenerator*>& setGenerators)
{
    std::vector<CGenerator*> apGenerators;
    Resolve(apGenerators);
    // Adds to what the caller's set already holds.
    setGenerators.insert(apGenerators.begin(), apGenerators.end());
}

void SGeneratorSet::SelectAll()
{
    std::vector<CGenerator*> apGenerators;
    Resolve(apGenerators);
    for (CGenerator* pGenerator : apGenerators)
        pGenerator->SetSelected(true);
}

bool SGeneratorSet::WriteXml(ZelMasterXMLInterface& xml) const
{
    if (!xml.BeginChild("Generators"))
        return false;
    // The set is ordered by bytes, so equal sets are written in the same order.
    for (const SGUID& guid : m_setGuids)
    {
        if (!xml.BeginChild("Generator"))
            continue;
        xml.SetChildBinary("guid", &guid, sizeof(SGUID));
        xml.ExitChild();
    }
    return xml.ExitChild();
}

bool SGeneratorSet::ReadXml(ZelMasterXMLInterface& xml)
{
    if (!xml.EnterChild("Generators"))
        return false;
    if (xml.EnterFirstChild())
    {
        // Counts named entries from 0, good and bad alike: if the second of three is invalid, the
        // warning says 1.
        int nEntry = 0;
        // In a do-while, continue jumps to the condition, so a skipped node still moves on to the
        // next sibling.
        do
        {
            // Text and comments between the entries carry no name.
            if (xml.GetName().empty())
                continue;
            SGUID guid;
            if (DecodeGuid(xml.GetChildString("guid", ""), guid))
            {
                m_setGuids.insert(guid);
            }
            else
            {
                ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                        "<warning>Generator reference %d of \"Generators\" has no valid \"guid\" and "
                                        "was skipped.\n",
                                        nEntry);
            }
            ++nEntry;
        } while (xml.NextSibling());
        // Leaves the level entered by EnterFirstChild; the exit below leaves "Generators" and is
        // the only one needed when that element is empty.
        xml.ExitChild();
    }
    return xml.ExitChild();
}
