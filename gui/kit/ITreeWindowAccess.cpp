/*
 * Casts at run time, so a null document also gives null.
 */
#include "gui/kit/ITreeWindowAccess.h"

#include "model/document/CTreeDocument.h"

ITreeWindowAccess* ITreeWindowAccess::FromDocument(CTreeDocument* pDocument)
{
    return dynamic_cast<ITreeWindowAccess*>(pDocument);
}
