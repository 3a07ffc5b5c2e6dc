#pragma once

#include <cstdint>

// One record of the fixed catalogue of generation messages. Generation code posts message numbers;
// everything that shows messages looks the number up here.
struct SGenerationMessageInfo
{
    int32_t m_nLevel = 0;   // 0 and 1 error, 2 warning, 3 note
    int32_t m_nSortKey = 0; // lower values are listed first
    const char* m_szTitle = "";
    // Some explanations carry simple rich-text markup and are shown as rich text.
    const char* m_szExplanation = "";
};

constexpr int c_nGenerationMessageCount = 112;

// The record of message number nMessage (0 to 111), or null for any other number.
const SGenerationMessageInfo* GetGenerationMessage(int nMessage);

// Display order of two message numbers: lower sort key first, then lower number. Numbers outside
// the catalogue come after every real message, by number.
bool IsGenerationMessageListedBefore(int nMessageA, int nMessageB);

// The "Show me:" filter of message lists, in the order of its settings.
enum EGenerationMessageFilter : int32_t
{
    GENERATION_MESSAGES_ALL = 0,                 // "Errors, warnings, and notes"
    GENERATION_MESSAGES_ERRORS_AND_WARNINGS = 1, // "Errors and warnings"
    GENERATION_MESSAGES_ERRORS_ONLY = 2,         // "Errors only"
    GENERATION_MESSAGES_NOTHING = 3,             // "Nothing"
};

bool IsGenerationMessageLevelShown(int nLevel, int nFilter);

// "error.png" for levels 0 and 1, "warning.png" for level 2, "Note.png" for any other level.
const char* GetGenerationMessageIcon(int nLevel);
