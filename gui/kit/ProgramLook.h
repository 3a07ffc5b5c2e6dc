#pragma once

// The program's style and font, set once its application exists: Fusion, and the family "Inter"
// at the desktop's size. A font named without a size is 12 points, too large for the forms' fixed
// heights and narrow columns ("Handling" read "Handl").
void ApplyProgramLook();
