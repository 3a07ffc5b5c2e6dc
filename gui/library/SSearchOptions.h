#pragma once

#include <QString>

// What the library view searches for and where: the text (the search-pattern language of name
// filters) and one switch per field, the file name first and then the tree information's keys.
struct SSearchOptions
{
    QString m_strText;
    bool m_bFilename = true;
    bool m_bNames = true;
    bool m_bScientificNames = true;
    bool m_bSpeciesCategories = false;
    bool m_bModelCategories = false;
    bool m_bBiome = false;
    bool m_bHeight = false;
    bool m_bTags = false;
    bool m_bAuthor = false;
    bool m_bDescription = false;
};
