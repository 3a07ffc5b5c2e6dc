#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The viewport render modes images can be drawn with: each ".fx" file below the installed
// render-modes folder, by its path relative to that folder and the name the user sees
// ("_Material/____Opacity.fx" is "Material / Opacity"). The two lists stay in step.
struct SRenderModeList
{
    QStringList m_astrPaths;
    QStringList m_astrNames;

    // Clears both lists and scans strRoot: files by name, then each sub-folder in place.
    void Scan(const QString& strRoot);
    // -1 when no mode has that name.
    int IndexOf(const QString& strName) const { return m_astrNames.indexOf(strName); }
    // The name a file below the root gets.
    static QString NameOf(const QString& strRelativePath);
    // Selects the named mode in a colour combo (the names) or an alpha combo ("None" first); a
    // missing name selects "None" in an alpha combo and nothing in a colour combo.
    void Select(QComboBox* pCombo, const QString& strName) const;

private:
    void ScanFolder(const QString& strRoot, const QString& strFolder);
};
