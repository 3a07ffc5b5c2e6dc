#pragma once

#include "tests/support/NextModal.h"

// The action on the next modal dialog of the type, by reference; it must close the dialog.
template <class TDialog>
void WhenModal(std::function<void(TDialog&)> action)
{
    ActOnNextModal<TDialog>([action](TDialog* pDialog) { action(*pDialog); });
}
