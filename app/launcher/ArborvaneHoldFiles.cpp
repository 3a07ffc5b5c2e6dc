// Holds the files it was started with until the program that started it has ended, which removed
// their names: the last close of a removed file frees its space, which for a large file takes a
// while, and here it happens when this process ends, with no one waiting for it. Its input is a
// pipe whose writing end only that program holds, so reading ends when that program does.

#include <cerrno>

#include <unistd.h>

int main()
{
    char c = 0;
    ssize_t nRead = 0;
    do
        nRead = read(STDIN_FILENO, &c, 1);
    while (nRead > 0 || (nRead < 0 && errno == EINTR));
    return 0;
}
