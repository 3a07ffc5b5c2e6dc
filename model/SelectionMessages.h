#pragma once

#include "model/SGenerationMessageQueue.h"

#include <QString>

class CTreeModel;

// The generation messages of everything selected in the model, merged: one entry per message
// number with the union of the objects it concerns, in catalogue order. strName names the
// selection: the one object's name, or how many objects there are.
SGenerationMessageList GatherSelectionMessages(CTreeModel& model, QString& strName);
