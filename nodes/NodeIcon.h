#pragma once

// Binds the generator icon installed at the path below the program's folder (such as
// "/../app_data/generator_cap.tga"), loading it the first time; a failed load is tried again on the
// next call. False when nothing could be bound. GUI thread, with the drawing context current.
bool BindNodeIcon(const char* szRelativePath);
