/*
 * One row of the packing dialog, whose widgets are its only store: GetTexture() reads them afresh
 * on each call. Combo box indices are used directly as the values of the texture and as positions
 * in g_asTexturePackingSources, so the boxes must be filled in the order of their tables. That
 * source table also decides whether a channel's component can be chosen and, for red, what the
 * sRGB box is set to.
 */
#include "gui/export/CTexturePackingTexture.h"

#include "framework/ZelStaticTables.h"
#include "gui/kit/CSVGIconEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

CTexturePackingTexture::CTexturePackingTexture(QWidget* pParent, int nCounter) : QWidget(pParent)
{
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pGroup = new QGroupBox(this);
    m_pGroup->setObjectName(QStringLiteral("m_pGroup"));
    pOuter->addWidget(m_pGroup);
    auto* pGrid = new QGridLayout(m_pGroup);
    // Room for the delete button in the top-left corner.
    pGrid->setContentsMargins(9, 18, 9, 9);

    // Kept out of the layouts and placed by hand, so that it can overlap the corner of the group
    // box; raise() keeps it on top.
    m_pDelete = new QToolButton(this);
    m_pDelete->setObjectName(QStringLiteral("m_pDelete"));
    m_pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    m_pDelete->setToolTip(QStringLiteral("Delete this texture"));
    m_pDelete->setAutoRaise(true);
    m_pDelete->move(0, 0);
    m_pDelete->raise();
    connect(m_pDelete, &QToolButton::clicked, this, &CTexturePackingTexture::Delete);

    m_pSuffix = new QLineEdit(nCounter == 0 ? QString() : QStringLiteral("_tex%1").arg(nCounter + 1), m_pGroup);
    m_pSuffix->setObjectName(QStringLiteral("m_pSuffix"));
    m_pType = new QComboBox(m_pGroup);
    m_pType->setObjectName(QStringLiteral("m_pType"));
    for (const QString& strType : TexturePackerFiles::TypeNames())
        m_pType->addItem(strType);
    m_pSrgb = new QCheckBox(QStringLiteral("sRGB"), m_pGroup);
    m_pSrgb->setObjectName(QStringLiteral("m_pSrgb"));
    m_pSrgb->setChecked(true);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(new QLabel(QStringLiteral("Suffix"), m_pGroup));
    pTop->addWidget(m_pSuffix, 1);
    pTop->addWidget(m_pType);
    pTop->addWidget(m_pSrgb);
    pGrid->addLayout(pTop, 0, 0, 1, 3);

    // The boxes start from a default-constructed texture, so the defaults are kept in one place,
    // the struct.
    const TexturePackerFiles::STexture defaults;
    const char* aszLabels[] = {"R", "G", "B", "A"};
    // Addresses of the members, so that the loop can fill in the eight pointers by channel number.
    QComboBox** appSources[] = {&m_pFromR, &m_pFromG, &m_pFromB, &m_pFromA};
    QComboBox** appComponents[] = {&m_pChannelR, &m_pChannelG, &m_pChannelB, &m_pChannelA};
    for (int c = 0; c < 4; ++c)
    {
        QComboBox* pSource = new QComboBox(m_pGroup);
        pSource->setObjectName(QStringLiteral("m_pFrom%1").arg(QLatin1String(aszLabels[c])));
        for (const STexturePackingSource& source : g_asTexturePackingSources)
            pSource->addItem(QString::fromLatin1(source.m_szLabel));
        pSource->setCurrentIndex(defaults.m_anSource[std::size_t(c)]);
        QComboBox* pComponent = new QComboBox(m_pGroup);
        pComponent->setObjectName(QStringLiteral("m_pChannel%1").arg(QLatin1String(aszLabels[c])));
        for (const QString& strComponent : TexturePackerFiles::ComponentNames())
            pComponent->addItem(strComponent);
        pComponent->setCurrentIndex(defaults.m_anComponent[std::size_t(c)]);
        *appSources[c] = pSource;
        *appComponents[c] = pComponent;
        pGrid->addWidget(new QLabel(QLatin1String(aszLabels[c]), m_pGroup), c + 1, 0);
        pGrid->addWidget(pSource, c + 1, 1);
        pGrid->addWidget(pComponent, c + 1, 2);
    }
    pGrid->setColumnStretch(1, 1);
    // The signals are connected only now because filling an empty combo box already changes its
    // index: FixChannel() would then run while some of the eight pointers are still null. The
    // enabled states therefore need this one direct call.
    EnableChannels();
    for (QComboBox* pSource : Sources())
        connect(pSource, &QComboBox::currentIndexChanged, this, &CTexturePackingTexture::FixChannel);
}

TexturePackerFiles::STexture CTexturePackingTexture::GetTexture() const
{
    TexturePackerFiles::STexture texture;
    texture.m_strSuffix = m_pSuffix->text().toStdString();
    texture.m_nType = m_pType->currentIndex();
    texture.m_bSrgb = m_pSrgb->isChecked();
    for (std::size_t c = 0; c < 4; ++c)
    {
        texture.m_anSource[c] = Sources()[c]->currentIndex();
        texture.m_anComponent[c] = Components()[c]->currentIndex();
    }
    return texture;
}

// Runs inside the click signal of a child button, so the row cannot destroy itself here and leaves
// that to the event loop. Until then the flag keeps it out of the dialog's Rows(), and hiding it
// closes the gap in the layout.
void CTexturePackingTexture::Delete()
{
    m_bDeleted = true;
    hide();
    deleteLater();
}

void CTexturePackingTexture::FixChannel(int nIndex)
{
    // Only a new red source resets the sRGB box, overriding what the user ticked; the other three
    // channels leave it alone. An index of -1 means nothing is selected and must not reach the
    // table.
    if (sender() == m_pFromR && nIndex >= 0)
        m_pSrgb->setChecked(g_asTexturePackingSources[std::size_t(nIndex)].m_bSrgb);
    EnableChannels();
}

void CTexturePackingTexture::EnableChannels()
{
    for (std::size_t c = 0; c < 4; ++c)
    {
        const int nSource = Sources()[c]->currentIndex();
        // Disabling a component box does not clear it: GetTexture() still reports its index, and
        // the choice is back when a source with channels is picked again.
        Components()[c]->setEnabled(nSource >= 0 && g_asTexturePackingSources[std::size_t(nSource)].m_bChannels);
    }
}
