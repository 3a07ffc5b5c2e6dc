#pragma once

#include <string>

// One row of the add/remove dialog. Name is spelt as in the library's records, so that the
// library's unique-name rule serves the rows too.
struct SAssetEntry
{
    std::string Name;
    // The record the row stands for; -1 for a row added in the dialog.
    int ID = -1;
    // For a new row that duplicates a record: that record's id; else -1.
    int SourceID = -1;
};
