/*
 * Builds multi-properties and adds them through the same AddProperty path as plain ones; a list
 * property is a multi-property with a single child pattern and type.
 */
#include "framework/ZelPropertyContainer.h"

#include "framework/ZelMultiProperty.h"

#include <QChar>

ZelMultiProperty* ZelPropertyContainer::CreateMultiProperty(const QString& strName, const QStringList& astrChildPatterns,
                                                            const QList<int>& anChildTypes, int nSaved)
{
    ZelMultiProperty* pProperty = new ZelMultiProperty(strName, this, astrChildPatterns, anChildTypes, nSaved);
    if (!AddProperty(pProperty))
    {
        // A refused property is in no list, so it is destroyed here and the caller gets null.
        DeleteProperty(pProperty);
        return nullptr;
    }
    return pProperty;
}

ZelMultiProperty* ZelPropertyContainer::CreateListProperty(const QString& strName, int nType, int nSaved)
{
    // "Objects:Generators" lists its rows as ":Generators 0", ":Generators 1", ...
    const QString strLast = strName.mid(strName.lastIndexOf(QLatin1Char(':')) + 1);
    // A name without a colon is used whole, since lastIndexOf gives -1 and the cut then starts at
    // 0.
    return CreateMultiProperty(strName, {QLatin1Char(':') + strLast + QStringLiteral(" %d")}, {nType}, nSaved);
}
