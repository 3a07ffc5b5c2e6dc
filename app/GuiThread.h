#pragma once

// True on the GUI thread outside any parallel region: only there may widgets be touched. Workers
// hand their text and progress over instead.
bool OnGuiThread();
