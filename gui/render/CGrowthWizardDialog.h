#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QRadioButton;

// Asks which style a growth animation takes; the growth wizard command does the work.
class CGrowthWizardDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CGrowthWizardDialog(QWidget* pParent = nullptr);
    ~CGrowthWizardDialog() override;

    // True for "Reveal", false for "Grow".
    bool IsRevealStyle() const;

private:
    QRadioButton* m_pwGrow = nullptr;
    QRadioButton* m_pwReveal = nullptr;
};
