/*
 * Hands the entries to the base writer as one table array.
 */
#include "render/CCacheWriter.h"

void CCacheWriter::Write()
{
    AddTableArray(m_aEntries);
}
