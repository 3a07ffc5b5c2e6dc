#pragma once

#include "framework/ZelConsoleApp.h"

#include <string>

// A console application for tests: installs itself as the application and keeps what is
// printed instead of writing it out.
class CCaptureConsoleApp : public ZelConsoleApp
{
public:
    // Everything printed since the last call.
    std::string TakeText()
    {
        std::string strText;
        strText.swap(m_strText);
        return strText;
    }

protected:
    // Called under the console's output lock, so workers may print too.
    void WriteText(const char* pText) override { m_strText += pText; }

private:
    std::string m_strText;
};
