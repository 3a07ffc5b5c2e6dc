/*
 * Loads an FBX file into lookup tables so that tests can query its objects, properties and
 * connections. Load must succeed first; it walks the Objects and Connections sections once and
 * fills the map and the list that ObjectsOf and Sources then scan. Objects keep pointers into the
 * record tree owned by the reader member, so they are valid only while this struct lives and its
 * reader is not loaded again.
 */
#pragma once

#include "export/fbx/CFbxRecordReader.h"

#include <map>
#include <string>
#include <vector>

// An exported FBX file as our own reader sees it: objects by id and the connections between them.
struct SFbxTestScene
{
    struct SObject
    {
        std::int64_t m_nId = 0;
        std::string m_strType;
        std::string m_strName;
        std::string m_strSubClass;
        const SFbxRecord* m_pRecord = nullptr;
    };

    // Fails when the file can't be read or has no Objects section. A missing Connections section
    // is accepted and leaves the list empty. Each object record must hold at least three values:
    // id, name and subclass.
    bool Load(const std::string& strPath)
    {
        if (!m_reader.ReadFile(strPath))
            return false;
        const SFbxRecord* pObjects = m_reader.GetRoot().Find("Objects");
        if (pObjects == nullptr)
            return false;
        for (const SFbxRecord& record : pObjects->m_aChildren)
        {
            SObject object;
            object.m_nId = record.m_aValues[0].m_nInt;
            object.m_strType = record.m_strName;
            const std::string& strFull = record.m_aValues[1].m_strBytes;
            // Binary FBX stores the name, a zero byte and then the class, so "Bark\0\1Model" gives
            // "Bark". Without a zero byte find returns npos and the whole string is kept.
            object.m_strName = strFull.substr(0, strFull.find('\0'));
            object.m_strSubClass = record.m_aValues[2].m_strBytes;
            object.m_pRecord = &record;
            // A repeated id replaces the earlier object.
            m_mapObjects[record.m_aValues[0].m_nInt] = object;
        }
        // Value 0 of a connection is its kind, such as "OO"; values 1 and 2 are the source and
        // destination ids.
        if (const SFbxRecord* pConnections = m_reader.GetRoot().Find("Connections"))
            for (const SFbxRecord& c : pConnections->m_aChildren)
                m_aConnections.emplace_back(c.m_aValues[1].m_nInt, c.m_aValues[2].m_nInt);
        return true;
    }

    // The values of a property of an object's (or a section's) property list, null when absent.
    static const SFbxRecord* Property(const SFbxRecord& owner, const std::string& strName)
    {
        if (const SFbxRecord* pList = owner.Find("Properties70"))
            for (const SFbxRecord& p : pList->m_aChildren)
                if (p.m_aValues[0].m_strBytes == strName)
                    return &p;
        return nullptr;
    }

    // An empty subclass matches any. Results come in ascending id order, not file order, and point
    // into the map.
    std::vector<const SObject*> ObjectsOf(const std::string& strType, const std::string& strSubClass) const
    {
        std::vector<const SObject*> apResult;
        for (const auto& [nId, object] : m_mapObjects)
            if (object.m_strType == strType && (strSubClass.empty() || object.m_strSubClass == strSubClass))
                apResult.push_back(&object);
        return apResult;
    }

    // Ids of the objects connected to the destination.
    std::vector<std::int64_t> Sources(std::int64_t nDestination) const
    {
        // Sources keep the file's connection order, and a source connected twice is listed twice.
        std::vector<std::int64_t> anResult;
        for (const auto& [nSource, nTarget] : m_aConnections)
            if (nTarget == nDestination)
                anResult.push_back(nSource);
        return anResult;
    }

    CFbxRecordReader m_reader;
    std::map<std::int64_t, SObject> m_mapObjects;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_aConnections;
};
