// A stand-in converter for the custom exporter tests. It writes, beside the hand-off file (its last
// argument), a ".converted" file (or one with the extension that "--ext EXT" names): the arguments
// one a line, then whether the hand-off file was a raw XML geometry file. "--exit N" ends with exit
// code N, "--crash" aborts.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const std::string strHandOff = argv[argc - 1];
    std::ifstream input(strHandOff, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    const std::size_t uDot = strHandOff.rfind('.');
    std::string strExtension = "converted";
    for (int i = 1; i + 2 < argc; ++i)
        if (std::string(argv[i]) == "--ext")
            strExtension = argv[i + 1];
    std::ofstream output(strHandOff.substr(0, uDot) + "." + strExtension);
    int nExitCode = 0;
    for (int i = 1; i < argc; ++i)
    {
        output << argv[i] << '\n';
        const std::string strArgument = argv[i];
        if (strArgument == "--exit" && i + 1 < argc - 1)
            nExitCode = std::atoi(argv[i + 1]);
        if (strArgument == "--crash")
            std::abort();
    }
    output << (strText.rfind("\xEF\xBB\xBF", 0) == 0 && strText.find("<ArborvaneRaw") != std::string::npos ? "raw" : "other")
           << '\n';
    return nExitCode;
}
